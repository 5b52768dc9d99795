// Regenerates models/amp2/Amp2PushPullTableData.h: runs the pentode stages' table procedure for Amp 2's output tubes
// on their fixed grids and writes the tables as constant data.
//
//     amp2_push_pull_tables <path>   write the header to path
//     amp2_push_pull_tables          print it to standard output

#include "models/amp2/Amp2PushPullTables.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::string text = Vantor::Amp2PushPullTables::emitHeader(Vantor::Amp2PushPullTables::compute());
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
