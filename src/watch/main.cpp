// tavorell-watch: the operator's view of a running door from a terminal of his own, for
// BBSes that hand the door its caller on standard input and output and leave it no
// terminal. Run in the door's data directory:
//   tavorell-watch       lists the nodes running here
//   tavorell-watch N     attaches to node N; Ctrl-] detaches
#include <cstdio>
#include <cstdlib>
#include <string>

#include "watch/attach.h"
#include "watch/list.h"

int main(int argc, char** argv) {
    if (argc == 1) return ListNodes();
    const std::string node = argc == 2 ? argv[1] : "";
    if (node.empty() || node.size() > 5 || node.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "usage: tavorell-watch [node]\n");
        return 2;
    }
    return WatchNode(std::atoi(node.c_str()));
}
