// make_cube_str OUT: writes the set-file tests' 3D structure (two regions and
// one electrode of tetrahedra, "DopingConcentration" and "ElectricField")
// with the structure writer.
#include <cube_str.h>

#include <kdb_structure.h>

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cube_str OUT.str\n");
        return 2;
    }
    const QByteArray out = QFile::encodeName(QString::fromLocal8Bit(argv[1]));
    if (!Zp3d::Fixtures::setFileCube()->writeFile(out.constData())) {
        std::fprintf(stderr, "make_cube_str: %s: could not be written\n", out.constData());
        return 1;
    }
    return 0;
}
