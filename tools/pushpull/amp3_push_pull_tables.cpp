// Regenerates one of Amp 3's stored push-pull tables: runs the pentode stages' table procedure for the output tubes
// at the named supply setting on their fixed grids and writes the tables as constant data.
//
//     amp3_push_pull_tables nominal models/amp3/Amp3PushPullNominalTableData.h
//     amp3_push_pull_tables reduced models/amp3/Amp3PushPullReducedTableData.h
//     amp3_push_pull_tables nominal|reduced        print the header to standard output

#include "models/amp3/Amp3PushPullTables.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    namespace Tables = Vantor::Amp3PushPullTables;
    if (argc < 2 || (std::strcmp(argv[1], "nominal") != 0 && std::strcmp(argv[1], "reduced") != 0)) {
        std::fprintf(stderr, "usage: %s nominal|reduced [header path]\n", argc > 0 ? argv[0] : "amp3_push_pull_tables");
        return 2;
    }
    const auto supply = std::strcmp(argv[1], "nominal") == 0 ? Tables::Supply::nominal : Tables::Supply::reduced;
    // The generator takes the output path as its first argument.
    return Vantor::PushPullTableSet::runGenerator(Tables::recipe(supply), Tables::headerNames(supply), argc - 1,
                                                  argv + 1);
}
