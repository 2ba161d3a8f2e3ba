// tavorell-watch without a node: the nodes running in this data directory.
#pragma once

int ListNodes();
