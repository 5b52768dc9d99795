// Regenerates models/amp1/Amp1PushPullTableData.h: runs the pentode stages' table procedure for Amp 1's output tubes
// on their fixed grids and writes the tables as constant data.
//
//     amp1_push_pull_tables <path>   write the header to path
//     amp1_push_pull_tables          print it to standard output

#include "models/amp1/Amp1PushPullTables.h"

int main(int argc, char** argv)
{
    namespace Tables = Vantor::Amp1PushPullTables;
    return Vantor::PushPullTableSet::runGenerator(Tables::recipe(), Tables::headerNames(), argc, argv);
}
