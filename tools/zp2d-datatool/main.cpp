// zp2d-datatool: the 2D plug-in's data layer from the shell, for tests and
// developers. Every command prints stable key=value lines so results can be
// compared with diff.
//   zp2d-datatool error CATEGORY MESSAGE LINE
//   zp2d-datatool tables
//   zp2d-datatool electricals|impurities|materials STEP...
//   zp2d-datatool demo

#include "commands.h"

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: zp2d-datatool error CATEGORY MESSAGE LINE\n"
                 "       zp2d-datatool tables\n"
                 "       zp2d-datatool electricals STEP...   (add ID NAME UNITS | remove NAME | clear |\n"
                 "                                            --lookup-name NAME | --lookup-id ID | dump)\n"
                 "       zp2d-datatool impurities STEP...    (add ID NAME UNITS LOG NEXT | standard | remove NAME |\n"
                 "                                            --lookup-name NAME | --lookup-id ID | dump)\n"
                 "       zp2d-datatool materials STEP...     (add ID NAME CLASS | --lookup-name NAME |\n"
                 "                                            --lookup-id ID | dump)\n"
                 "       zp2d-datatool demo\n");
    return 2;
}

int commandDemo()
{
    out(QStringLiteral("--- tables"));
    commandTables({});
    out(QStringLiteral("--- electricals add 1000001 \"Gate Voltage\" V --lookup-name \"GATE VOLTAGE\""));
    commandVocabulary("electricals", {"add", "1000001", "Gate Voltage", "V", "--lookup-name", "GATE VOLTAGE"});
    out(QStringLiteral("--- error 2 \"Missing data?\" 5 (on standard error)"));
    std::fflush(stdout);
    return commandError({"2", "Missing data?", "5"});
}

} // namespace

int main(int argc, char** argv)
{
    // Numbers are read and written in the C locale whatever the user's.
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    const Args args(argv + 2, argv + argc);
    if (command == "error")
        return commandError(args);
    if (command == "tables")
        return commandTables(args);
    if (command == "electricals" || command == "impurities" || command == "materials")
        return commandVocabulary(command, args);
    if (command == "demo")
        return commandDemo();
    return usage();
}
