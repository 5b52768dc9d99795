// Regenerates models/amp2/Amp2PushPullTableData.h: runs the push-pull table procedure for Amp 2's output tubes on
// their fixed grids and writes the tables as constant data.
//
//     amp2_push_pull_tables <path>   write the header to path
//     amp2_push_pull_tables          print it to standard output

#include "models/amp2/Amp2PushPullTables.h"

int main(int argc, char** argv)
{
    using namespace Vantor;
    return PushPullTableSet::runGenerator(Amp2PushPullTables::recipe(), Amp2PushPullTables::headerNames(), argc, argv);
}
