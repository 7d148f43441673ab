// zp2d-datatool: the 2D plug-in's data layer from the shell, for tests and
// developers. Every command prints stable key=value lines so results can be
// compared with diff.
//   zp2d-datatool error CATEGORY MESSAGE LINE
//   zp2d-datatool tables
//   zp2d-datatool electricals|impurities|materials STEP...
//   zp2d-datatool tech STEP...
//   zp2d-datatool rsm-poly|rsm-generic OPTION VALUE...
//   zp2d-datatool slots --fill N | --free I | --dump I | --count ...
//   zp2d-datatool regmesh NX NY X0 X1 Y0 Y1 [--dump]
//   zp2d-datatool convert FILE [--reload] [--impurity-functions N]
//   zp2d-datatool load --type T FILE... [--then-tech FILE] [--then-measured FILE] [--eval-nominal] [--dump-tech]
//   zp2d-datatool spreadsheet FILE
//   zp2d-datatool open FILE [--failed] [--title] [--overlay FILE]...
//   zp2d-datatool tilde TEXT
//   zp2d-datatool cutline FILE X0,Y0:X1,Y1[:...]
//   zp2d-datatool diff FILE FILE
//   zp2d-datatool export FILE --format N --out NAME [--displayed] [--answer yes|no]
//   zp2d-datatool title --section N --source FILE --line X0,Y0,X1,Y1 [--interface]
//   zp2d-datatool arith curves 'X,Y ...' OP 'X,Y ...' ... | meshes FILE:ID OP FILE:ID ...
//   zp2d-datatool demo

#include <tools/zp2d-datatool/commands.h>

#include <QApplication>

#include <clocale>
#include <memory>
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
                 "       zp2d-datatool tech 'addInput NAME LOW HIGH' 'setInputNominal NAME X' 'dump [NAME]' ...\n"
                 "                         (also setInputRange, setInputRValue, setInputDistribution NAME KIND MEAN SDEV,\n"
                 "                          getInputDistribution, addOutput, removeOutput, setExperimentalResult,\n"
                 "                          setOutputFailed, setOutputTarget, setSpcLimits NAME L1..L5 E1..E5)\n"
                 "       zp2d-datatool rsm-poly --inputs NAME:LOW:HIGH:TRANSFORM,... [--out LOW:HIGH] [--const C]\n"
                 "                         [--terms 0|1|3] [--linear|--quadratic|--cubic V,...] [--interaction I:J:V,...]\n"
                 "                         [--interaction2 I:J:V,...] [--eval NAME=V,...] [--range I:A:B]\n"
                 "       zp2d-datatool rsm-generic --inputs NAME,... --expr TEXT [--coef NAME=V,...] --eval V,...\n"
                 "       zp2d-datatool slots --fill N | --free I | --dump I | --count ...\n"
                 "       zp2d-datatool regmesh NX NY X0 X1 Y0 Y1 [--dump]\n"
                 "       zp2d-datatool convert FILE [--reload] [--impurity-functions N]\n"
                 "       zp2d-datatool load --type 4|6|7|11 FILE... [--then-tech FILE] [--then-measured FILE]\n"
                 "                         [--eval-nominal] [--dump-tech] [--find NAME]\n"
                 "                         (statistics, response surface, user data or CSV, HRX)\n"
                 "       zp2d-datatool spreadsheet FILE\n"
                 "       zp2d-datatool open FILE [--failed] [--title] [--overlay FILE]...\n"
                 "                         (message boxes are printed as BOX lines)\n"
                 "       zp2d-datatool tilde TEXT\n"
                 "       zp2d-datatool cutline FILE X0,Y0:X1,Y1[:...]   (a structure file cut along a path)\n"
                 "       zp2d-datatool diff FILE FILE   (the second structure subtracted from the first)\n"
                 "       zp2d-datatool export FILE --format N --out NAME [--displayed] [--answer yes|no]\n"
                 "                         (the file's plot saved as after the Save As dialog)\n"
                 "       zp2d-datatool title --section N --source FILE --line X0,Y0,X1,Y1 [--interface]\n"
                 "       zp2d-datatool arith curves 'X,Y X,Y ...' OP 'X,Y ...' [OP ...] | meshes FILE:ID OP FILE:ID [OP ...]\n"
                 "                         (OP one of + - * / x: plot arithmetic, products first)\n"
                 "       zp2d-datatool demo\n");
    return 2;
}

int commandDemo()
{
    out(QStringLiteral("--- tables"));
    commandTables({});
    out(QStringLiteral("--- electricals add 1000001 \"Gate Voltage\" V --lookup-name \"GATE VOLTAGE\""));
    commandVocabulary("electricals", {"add", "1000001", "Gate Voltage", "V", "--lookup-name", "GATE VOLTAGE"});
    out(QStringLiteral("--- tech 'addInput L 1 2' 'addInput L 0.5 1.8' 'setInputNominal L -4' 'dump L'"));
    commandTech({"addInput L 1 2", "addInput L 0.5 1.8", "setInputNominal L -4", "dump L"});
    out(QStringLiteral("--- rsm-poly --inputs L:1:2:0,W:1:3:0 --out 0:1 --const 0.5 --linear 0.2,0.1 --eval L=1.5,W=2"));
    commandRsm(false, {"--inputs", "L:1:2:0,W:1:3:0", "--out", "0:1", "--const", "0.5", "--linear", "0.2,0.1", "--eval",
                       "L=1.5,W=2"});
    out(QStringLiteral("--- regmesh 3 2 0 2 0 1"));
    commandRegmesh({"3", "2", "0", "2", "0", "1"});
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
    // Plots and the plug-in's stand-in views want a GUI application; without a
    // display they draw off screen.
    std::unique_ptr<QApplication> gui;
    if (command == "open" || command == "title" || command == "export") {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        gui = std::make_unique<QApplication>(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }
    if (command == "error")
        return commandError(args);
    if (command == "tables")
        return commandTables(args);
    if (command == "electricals" || command == "impurities" || command == "materials")
        return commandVocabulary(command, args);
    if (command == "tech")
        return commandTech(args);
    if (command == "rsm-poly" || command == "rsm-generic")
        return commandRsm(command == "rsm-generic", args);
    if (command == "slots")
        return commandSlots(args);
    if (command == "regmesh")
        return commandRegmesh(args);
    if (command == "load")
        return commandLoad(args);
    if (command == "spreadsheet")
        return commandSpreadsheet(args);
    if (command == "convert")
        return commandConvert(args);
    if (command == "open")
        return commandOpen(args);
    if (command == "tilde")
        return commandTilde(args);
    if (command == "cutline")
        return commandCutline(args);
    if (command == "diff")
        return commandDiff(args);
    if (command == "export")
        return commandExport(args);
    if (command == "title")
        return commandTitle(args);
    if (command == "arith")
        return commandArith(args);
    if (command == "demo")
        return commandDemo();
    return usage();
}
