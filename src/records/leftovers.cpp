#include "records/leftovers.h"

#include <string>

#include "door/commandline.h"
#include "platform/wholefile.h"
#include "records/statistics.h"

void RemoveLeftTemporaryFiles() {
    RemoveStaleTemporaries("");  // the data directory
    // The node's directory, where the screen images are written.
    if (const std::string node = DropDirectory(); !node.empty()) RemoveStaleTemporaries(node);
    // Beside the file a table link leads to lie the BBS's own files: only the table's
    // temporary files go there.
    for (const std::string& target : TableLinkTargets()) {
        const size_t slash = target.rfind('/');
        if (slash == std::string::npos)
            RemoveStaleTemporaries("", target);
        else
            RemoveStaleTemporaries(target.substr(0, slash + 1), std::string_view(target).substr(slash + 1));
    }
}
