// rptprint: stands for the report designer's print view.
//
//   rptprint [--data DATABASE] [--pages N] REPORT (OUTPUT.pdf | --text OUT.txt | --png DIR)
#include "print_view.h"

int main(int argc, char** argv) {
    return rptprint::run(argc, argv);
}
