// reporter: the report designer program's stand-in, run on its own.
//
//   reporter [--repository FILE] [--data DATABASE] [--out DIR] [--text] SWITCHES...
//
// SWITCHES are the designer's command line (/RPT=, /KTQ=, /PRINT, /EDIT,
// /PREVIEW, /QUIT); FILE is the repository's SQLite file; with --text, /PRINT
// prints to a text file.
#include <cstdio>
#include <string>

#include "designer.h"
#include "reporting/modules.h"
#include "tpl/exports.h"

int main(int argc, char** argv) {
    reporter::Settings settings;
    std::string repository, line;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--repository" && i + 1 < argc)
            repository = argv[++i];
        else if (a == "--data" && i + 1 < argc)
            settings.data = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            settings.output_dir = argv[++i];
        else if (a == "--text")
            settings.text = true;
        else
            line += (line.empty() ? "" : " ") + a;
    }
    if (!repository.empty() && !rpt::dq_open_repository(repository)) {
        std::fprintf(stderr, "reporter: cannot open the repository %s\n", repository.c_str());
        return 1;
    }
    rpt::tagSETTINGSREC tpl_settings{};
    tpl_settings.defaultClass = 1;
    TPLCONFIG(&tpl_settings);
    const reporter::Outcome o = reporter::run(line, settings);
    TPLDISABLE();
    rpt::dq_close_repository();
    if (o.status == 0 && !o.output.empty()) std::printf("%s\n", o.output.c_str());
    return o.status;
}
