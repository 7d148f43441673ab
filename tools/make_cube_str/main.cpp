// make_cube_str OUT: writes the set-file tests' 3D structure (two regions and
// one electrode of tetrahedra, "DopingConcentration" and "ElectricField")
// with the structure writer.
#include <zp3d/fixtures/cube_str.h>

#include <structuredb/kdb_structure.h>

#include <QFile>
#include <QString>

#include <string>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cube_str OUT.str\n");
        return 2;
    }
    const QByteArray out = QFile::encodeName(QString::fromLocal8Bit(argv[1]));
    std::string cause;
    if (!Zp3d::Fixtures::setFileCube()->writeFile(out.constData(), &cause)) {
        std::fprintf(stderr, "make_cube_str: %s\n", cause.c_str());
        return 1;
    }
    return 0;
}
