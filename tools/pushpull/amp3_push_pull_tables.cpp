// Regenerates models/amp3/Amp3PushPullTableData.h: runs the pentode stages' table procedure for Amp 3's output tubes
// at both supply settings on their fixed grids and writes the tables as constant data.
//
//     amp3_push_pull_tables <path>   write the header to path
//     amp3_push_pull_tables          print it to standard output

#include "models/amp3/Amp3PushPullTables.h"

#include <cstdio>

int main(int argc, char** argv)
{
    namespace Tables = Vantor::Amp3PushPullTables;
    const std::string text =
        Tables::emitHeader(Tables::compute(Tables::Supply::nominal), Tables::compute(Tables::Supply::reduced));
    FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != stdout)
        written = std::fclose(out) == 0 && written;
    return written ? 0 : 1;
}
