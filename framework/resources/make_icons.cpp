// Draws the program's compiled-in pictures at build time and writes the
// resource list that the resource compiler bundles. Common commands (open,
// save, print, undo...) take the desktop's familiar pictures from a bundled
// icon theme; every other name is a pictogram drawn from a small vocabulary
// on a 24-unit grid (make_icons_p.h), so that one style runs through the set.
//
//   zp5d_makeicons OUTDIR THEMEDIR             pictures + OUTDIR/zp5d_resources.qrc
//   zp5d_makeicons --sheet OUTDIR SHEET.png    one picture of every icon with its name
#include <framework/resources/make_icons_p.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <vector>

namespace MakeIcons {

namespace {

// The names the actions, tool windows and dialogs ask for, in the bundle's
// fixed counts: 22 common stems, 54 3D stems, 94 single-size 2D stems.
const char* const kStd[] = {"about", "add", "alt_delete", "close", "delete", "exit", "help", "hide",
                            "new_file", "open_file", "pref", "print", "redo", "save_file", "show",
                            "undo", "zoom_full", "zoom_in", "zoom_out", "next_page", "prev_page", "paste"};
// Each name gives two files, so "rotate" becomes zp3d_rotate_16.png and zp3d_rotate_24.png, both
// drawn by the pictogram "zp3d_rotate".
const char* const kZp3d[] = {
    "cutplane", "export_clip", "hidden", "obj_axis_cont", "obj_cutplane", "obj_editor", "obj_electrode",
    "obj_geom", "obj_iso", "obj_iso_cont", "obj_legend", "obj_material", "obj_ray_cont", "obj_ray_trace",
    "obj_region", "obj_ruler", "obj_ruler_cont", "obj_scene", "obj_title", "obj_vector", "obj_x_axis",
    "obj_y_axis", "obj_z_axis", "opaque", "probe", "release_notes", "ruler", "show_top", "transparent",
    "show_bottom", "show_left", "show_right", "show_front", "show_back", "show_iso", "cutline", "markers",
    "show_regions", "draw_solid", "draw_mesh", "draw_edges", "draw_solid_mesh", "draw_point_cloud",
    "show_contours", "show_materials", "show_ray_traces", "show_vectors", "rotate", "pan", "zoom_box",
    "reset_view", "perspective", "orthographic", "disp_options"};
// One 16-pixel file each, with no size in the file name. The 16 in "stop16" and "xyglines16"
// belongs to the name itself, as in zp2d_stop16.png.
const char* const kZp2d[] = {
    "3dmeshback", "3dmeshdown", "3dmeshframe", "3dmeshside", "3dmeshup", "barbox", "barcum", "barline",
    "barspc", "condata", "contfill", "contlines", "contmax", "contmin", "contoutlines", "cut_any", "cut_edge",
    "cut_horz", "cut_vert", "cut_zigzag", "down", "ff", "graphC", "graphP", "graphS", "hptomarker", "invertx",
    "inverty", "jitter", "key_any", "key_bl", "key_br", "key_ml", "key_mr", "key_off", "key_tl", "key_tr",
    "keyboard", "labelX", "labelY", "left", "m2dconts", "m2dedges", "m2delecs", "m2djuncs", "m2dlines",
    "m2dmats", "m2dmesh", "m2drays", "m2dthreed", "m2dvecs", "nextf", "playb", "playf", "prevf", "raycirc",
    "rayfill", "rayspikes", "repeat", "rew", "right", "rsm1d", "rsm2d", "rsm3d", "sctfit", "sctmeans",
    "sctpoints", "sctsticks", "stop16", "tracerall", "tracerloop", "tracerwin", "up", "veclong", "vecshort",
    "xsecedges", "xsecmats", "xsecmesh", "xticks", "xyggrid", "xyglines", "xyglines16", "xygmeasured",
    "xygnormal", "xygpoints", "xygpointsm", "xygsight", "xygspc", "xygxrange", "yticks", "zerolines",
    "pause", "stepf", "stepb"};
// File names join the size with a dash, as in overlay-16.png. A name here that is also a key of
// kThemePictures, such as "scissors" or "dup", takes the theme's picture and needs no pictogram.
const char* const kDualDash[] = {"overlay", "split", "diff", "func", "shift", "annot", "level",
                                 "label", "movie", "integ", "hp4145", "poisson", "tracers", "mesh2d",
                                 "setload", "setsave", "prod", "info", "dup", "scissors"};
// Same two sizes, but joined with an underscore, as in red_flag_24.png, and drawn as pictograms
// without a look at the theme map.
const char* const kDualUnderscore[] = {"series", "transform_xyg", "select_all_windows", "red_flag",
                                       "sc_undo_all", "sc_redo_all", "zp5d_quantity"};
// Neither prefix nor size goes into these file names, so "probe" gives probe.png, apart from the
// zp3d_probe files.
const char* const kSingle[] = {"triangle", "probe", "defsload", "defssave"};

// Common commands: the theme picture each takes (file name in the theme's
// actions or status folder at 16 and 22 pixels).
const std::map<QString, QString> kThemePictures = {
    {"about", "help-about"},         {"add", "list-add"},
    {"alt_delete", "edit-delete-shred"}, {"close", "window-close"},
    {"delete", "edit-delete"},       {"exit", "application-exit"},
    {"help", "help-contents"},       {"hide", "layer-visible-off"},
    {"new_file", "document-new"},    {"open_file", "document-open"},
    {"pref", "configure"},           {"print", "document-print"},
    {"redo", "edit-redo"},           {"save_file", "document-save"},
    {"show", "layer-visible-on"},    {"undo", "edit-undo"},
    {"zoom_full", "zoom-fit-best"},  {"zoom_in", "zoom-in"},
    {"zoom_out", "zoom-out"},        {"next_page", "go-next"},
    {"prev_page", "go-previous"},    {"paste", "edit-paste"},
    {"scissors", "edit-cut"},
    {"dup", "window-duplicate"},
};

// Every pictogram: the plug-ins' pictures, the single ones and the logos.
Pictograms pictograms()
{
    using P = QPointF;
    // The keys must match the stems that bundle() builds, prefix included, because makeBundle
    // looks them up letter for letter. A later assignment to the same key replaces the earlier
    // drawing.
    Pictograms d;
    addZp3dPictograms(d);
    addZp2dPictograms(d);
    // ---- single pictures ----
    d["triangle"] = [](Pen& g) { g.poly({P(12, 3), P(21, 20), P(3, 20)}, kLightBlue, kBlue, 1.6); };
    // The two lines cross at (12, 12), the centre of the circle, and run from edge to edge of the
    // square.
    d["probe"] = [](Pen& g) {
        g.rect(3, 3, 18, 18, kSilicon.lighter(140), kInk, 1.0);
        g.circle(12, 12, 4.5, QColor(), kRed, 1.4);
        g.line(12, 3, 12, 21, kRed, 1.0);
        g.line(3, 12, 21, 12, kRed, 1.0);
    };
    // Load and save share the page and letter and differ in the arrow: here it runs from x 2 to
    // 11, into the page, and for save from 11 to 21, out of it.
    d["defsload"] = [](Pen& g) {
        g.document();
        g.text(QRectF(5, 6, 14, 10), QStringLiteral("f"), kBlue, 8);
        g.arrow(2, 18, 11, 18, kGreen, 2.0, 4.5);
    };
    d["defssave"] = [](Pen& g) {
        g.document();
        g.text(QRectF(5, 6, 14, 10), QStringLiteral("f"), kBlue, 8);
        g.arrow(11, 18, 21, 18, kBlue, 2.0, 4.5);
    };
    d["zephrane"] = [](Pen& g) { g.logo(false); };
    d["zp3d_zephrane5d"] = [](Pen& g) { g.logo(true); };
    return d;
}

// Draws a pictogram at `size` pixels: the 24-unit grid scaled, antialiased,
// on a transparent ground.
QImage render(const Draw& draw, int size)
{
    // Painting happens on premultiplied pixels, the format QPainter blends fastest on. The result
    // is converted to plain ARGB32, the format the other picture functions return too.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the ground would be noise.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawings stay in grid units at every size: at 16 pixels one unit is 2/3 pixel, so a 1.5-unit
    // line comes out one pixel wide, and at 48 pixels one unit is two pixels.
    p.scale(size / 24.0, size / 24.0);
    Pen g(p);
    draw(g);
    // Ends the painting so that the conversion reads a finished image.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A theme picture at `size`: the theme's own size when it has it; 24 is the
// 22-pixel picture centred, which keeps it crisp.
QImage themePicture(const QString& themeDir, const QString& name, int size)
{
    // Any size other than 16 is served from the 22-pixel folder.
    const int source = size == 16 ? 16 : 22;
    QImage picture;
    for (const char* context : {"actions", "status"}) {
        // "edit-undo" at size 24 is tried as THEMEDIR/22x22/actions/edit-undo.png, then in the
        // status folder. A file that cannot be loaded gives a null image, which sends the loop on
        // to the next folder.
        picture = QImage(QStringLiteral("%1/%2x%2/%3/%4.png").arg(themeDir).arg(source).arg(QLatin1String(context), name));
        if (!picture.isNull())
            break;
    }
    // Null tells makeBundle that neither folder has the picture, and the run fails there.
    if (picture.isNull())
        return picture;
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // A 22-pixel picture asked for at 24 does not match and goes on to the centring below.
    if (picture.width() == size) {
        // A few small theme pictures fill their whole square; the larger one,
        // scaled down, keeps the transparent ground of the rest of the set.
        if (picture.pixelColor(0, 0).alpha() == 0 || size >= 22)
            return picture;
        // This recursion ends after one level: the inner call asks for 24, and the branch that
        // calls again is reached only below 22. If the larger picture is absent, the small one is
        // used as it is.
        const QImage larger = themePicture(themeDir, name, 24);
        return larger.isNull() ? picture
                               : larger.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32);
    }
    // A 22-pixel picture in a 24-pixel square gets an offset of (24 - 22) / 2 = 1, one clear pixel
    // on each side, and is not resampled.
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return out;
}

// The product pictures: About, splash screen and maker's logo.
QImage bigPicture(const QString& name)
{
    // A name must be known both here and in the branches below: an unlisted one would get a
    // 128-pixel square with the splash drawing in it.
    const QSize size = name == QLatin1String("zp5d_splashscreen.png") ? QSize(480, 300)
                       : name == QLatin1String("korvane_logo.png")    ? QSize(96, 32)
                                                                      : QSize(128, 128);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Coordinates in this branch are plain pixels of the 96 by 32 picture. The underline leaves 8
    // pixels free at either end.
    if (name == QLatin1String("korvane_logo.png")) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1d, 0x4e, 0x9a));
        p.drawText(QRectF(0, 0, 96, 32), Qt::AlignCenter, QStringLiteral("KORVANE"));
        p.setPen(QPen(kOrange, 2));
        p.drawLine(QPointF(8, 27), QPointF(88, 27));
    } else if (name == QLatin1String("generic_about_graphic.png")) {
        // The logo is drawn in the 24-unit grid, so one unit becomes 128 / 24, about 5.3 pixels.
        p.scale(128 / 24.0, 128 / 24.0);
        Pen g(p);
        g.logo(true);
    } else {
        QLinearGradient bg(0, 0, 0, 300);
        bg.setColorAt(0, QColor(0x0c, 0x2a, 0x55));
        bg.setColorAt(1, QColor(0x1d, 0x4e, 0x9a));
        p.fillRect(image.rect(), bg);
        // A device cross-section in contour bands along the bottom.
        const QColor cols[] = {kRed, kOrange, kYellow, kGreen, QColor(0x3c, 0xb4, 0xc8)};
        p.setPen(Qt::NoPen);
        // The largest ellipse is painted first and each smaller one covers its middle, which
        // leaves bands. The half-axes go from 300 by 120 down to 100 by 40, and the colours run
        // from blue-green outside to red inside. The centre at y 330 lies below the 300-pixel
        // picture, so only the caps show, the outermost reaching up to y 210.
        for (int i = 0; i < 5; ++i) {
            p.setBrush(cols[4 - i]);
            p.drawEllipse(QPointF(240, 330), 300 - i * 50, 120 - i * 20);
        }
        // The save and restore keep the grid scale to the logo, since the text after it is placed
        // in pixels. The logo fills x 40 to 120, and the title starts at 135.
        p.save();
        p.translate(40, 40);
        p.scale(80 / 24.0, 80 / 24.0);
        Pen g(p);
        g.logo(true);
        p.restore();
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(38);
        f.setBold(true);
        p.setFont(f);
        // The pen is still Qt::NoPen from the bands, and text is drawn with the pen, so it must be
        // set before the title.
        p.setPen(Qt::white);
        p.drawText(QRectF(135, 40, 330, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zephrane5D"));
        f.setPixelSize(15);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRectF(137, 88, 330, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Process and device simulation viewer"));
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// One picture file to write. The stem is a key of kThemePictures when common is set and of
// pictograms() otherwise, and entries of different sizes share it: zephrane_16.png and
// zephrane_48.png both have the stem "zephrane".
struct Entry {
    QString file;   // name in the bundle
    QString stem;   // what it shows
    int size;       // pixels
    bool common;    // from the icon theme
};

// Expands the name tables into the list of icon files. The tables decide the file name pattern and
// the sizes; makeBundle then works from the entries alone.
std::vector<Entry> bundle()
{
    std::vector<Entry> e;
    // Every name in kStd needs an entry in kThemePictures, because makeBundle fetches it with
    // at(), which throws for an unknown key.
    for (const char* s : kStd)
        for (int size : {16, 24})
            e.push_back({QStringLiteral("std_%1_%2.png").arg(s).arg(size), QString::fromLatin1(s), size, true});
    // The prefix stays in the stem, so that "probe" here and the bare "probe" of kSingle find
    // different drawings.
    for (const char* s : kZp3d)
        for (int size : {16, 24})
            e.push_back({QStringLiteral("zp3d_%1_%2.png").arg(s).arg(size), QStringLiteral("zp3d_") + s, size, false});
    for (const char* s : kZp2d)
        e.push_back({QStringLiteral("zp2d_%1.png").arg(s), QStringLiteral("zp2d_") + s, 16, false});
    for (const char* s : kDualDash)
        for (int size : {16, 24}) {
            const QString stem = QString::fromLatin1(s);
            // The map decides the source here: adding one of these names to kThemePictures is
            // enough to switch it from a pictogram to the theme.
            e.push_back({QStringLiteral("%1-%2.png").arg(s).arg(size), stem, size, kThemePictures.count(stem) > 0});
        }
    for (const char* s : kDualUnderscore)
        for (int size : {16, 24})
            e.push_back({QStringLiteral("%1_%2.png").arg(s).arg(size), QString::fromLatin1(s), size, false});
    for (int size : {16, 32, 48})
        e.push_back({QStringLiteral("zephrane_%1.png").arg(size), QStringLiteral("zephrane"), size, false});
    for (int size : {16, 24, 48})
        e.push_back({QStringLiteral("zp3d_zephrane5d_%1.png").arg(size), QStringLiteral("zp3d_zephrane5d"), size,
                     false});
    for (const char* s : kSingle)
        e.push_back({QStringLiteral("%1.png").arg(s), QString::fromLatin1(s), 16, false});
    return e;
}

// These are written straight into OUTDIR, not its icons folder, and are listed under the /images
// prefix.
const char* const kBigPictures[] = {"generic_about_graphic.png", "korvane_logo.png", "zp5d_splashscreen.png"};

// Returns 1, so that a caller can report and leave in one statement; main passes the value on as
// the exit status.
int fail(const QString& message)
{
    std::fprintf(stderr, "zp5d_makeicons: %s\n", qPrintable(message));
    return 1;
}

// QSaveFile writes to a temporary file and puts it in place on commit. If opening or encoding
// fails, commit is not reached and a file already at the path stays as it was.
bool savePng(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// Writes the icons, then the big pictures, and the resource list last. The first failure stops the
// run, so a new list appears only after every picture it names has been saved.
int makeBundle(const QString& outDir, const QString& themeDir)
{
    const Pictograms drawings = pictograms();
    // Creates OUTDIR as well when it is not there. A folder that cannot be made shows up as a
    // failure of the first savePng.
    QDir().mkpath(outDir + QStringLiteral("/icons"));
    QStringList iconFiles;
    for (const Entry& e : bundle()) {
        QImage image;
        if (e.common) {
            image = themePicture(themeDir, kThemePictures.at(e.stem), e.size);
            if (image.isNull())
                return fail(QStringLiteral("the icon theme has no picture %1").arg(kThemePictures.at(e.stem)));
        } else {
            const auto it = drawings.find(e.stem);
            // A name added to a table without a drawing stops the build here, with the name in the
            // message.
            if (it == drawings.end())
                return fail(QStringLiteral("no pictogram for %1").arg(e.stem));
            image = render(it->second, e.size);
        }
        if (!savePng(image, outDir + QStringLiteral("/icons/") + e.file))
            return fail(QStringLiteral("cannot write %1").arg(e.file));
        iconFiles << e.file;
    }
    for (const char* name : kBigPictures) {
        if (!savePng(bigPicture(QString::fromLatin1(name)), outDir + QLatin1Char('/') + QLatin1String(name)))
            return fail(QStringLiteral("cannot write %1").arg(name));
    }
    // Sorting makes the order in the list independent of the order of the tables.
    iconFiles.sort();
    QSaveFile qrc(outDir + QStringLiteral("/zp5d_resources.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot write the resource list"));
    QTextStream out(&qrc);
    // The prefix and alias form the path the program uses: ":/images/zp5d_splashscreen.png" for a
    // big picture and ":/icons/images/std_undo_24.png" for an icon. The alias leaves out the icons
    // folder, which is only where the file lies on disk.
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n";
    for (const char* name : kBigPictures)
        out << "  <file alias=\"" << name << "\">" << name << "</file>\n";
    out << "</qresource>\n<qresource prefix=\"/icons/images\">\n";
    for (const QString& f : iconFiles)
        out << "  <file alias=\"" << f << "\">icons/" << f << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    // The stream buffers its text, so it must be flushed before the commit or the end of the list
    // would be lost. The flush also brings a write error into status().
    out.flush();
    if (out.status() != QTextStream::Ok || !qrc.commit())
        return fail(QStringLiteral("cannot write the resource list"));
    return 0;
}

// Every icon at its own size (and twice that, for a closer look) beside
// its name, in a grid, so that a reviewer sees the whole set at once.
int makeSheet(const QString& outDir, const QString& sheetPath)
{
    // Reads the icons back from disk, so the bundle has to be made in the same OUTDIR first.
    const QStringList files = QDir(outDir + QStringLiteral("/icons")).entryList({QStringLiteral("*.png")}, QDir::Files,
                                                                                QDir::Name);
    constexpr int kCellW = 250, kCellH = 66, kColumns = 6;
    // Rounds up, so that a last row that is not full still gets its height: 13 files give (13 + 5)
    // / 6 = 3 rows.
    const int rows = (files.size() + kColumns - 1) / kColumns;
    QImage sheet(kCellW * kColumns, kCellH * rows, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    for (int i = 0; i < files.size(); ++i) {
        const QImage icon(outDir + QStringLiteral("/icons/") + files[i]);
        const int x = (i % kColumns) * kCellW, y = (i / kColumns) * kCellH;
        // Icons up to 24 pixels are doubled, to 48 at most, and larger ones stay as they are. That
        // fits the cell height exactly: 4 of margin, 48 of picture and 14 of label make 66.
        const int zoom = icon.width() <= 24 ? 2 : 1;
        // Without a smoothing hint the painter repeats pixels when it enlarges, so the single
        // pixels of an icon can be judged.
        p.drawImage(QRect(x + 4, y + 4, icon.width() * zoom, icon.height() * zoom), icon);
        p.drawImage(x + 4 + icon.width() * zoom + 6, y + 4, icon);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 4, y + 4 + icon.height() * zoom, kCellW - 8, 14), Qt::AlignLeft, files[i]);
    }
    p.end();
    return savePng(sheet, sheetPath) ? 0 : fail(QStringLiteral("cannot write %1").arg(sheetPath));
}

} // namespace

} // namespace MakeIcons

int main(int argc, char** argv)
{
    // Build machines have no display: drawing needs only the fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plug-in, so the variable has to be set before it. Drawing
    // text also needs this object to exist.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program's own name, so the sheet form has four entries and the
    // bundle form three.
    if (args.size() == 4 && args[1] == QLatin1String("--sheet"))
        return MakeIcons::makeSheet(args[2], args[3]);
    if (args.size() == 3)
        return MakeIcons::makeBundle(args[1], args[2]);
    return MakeIcons::fail(QStringLiteral("usage: zp5d_makeicons OUTDIR THEMEDIR | --sheet OUTDIR SHEET.png"));
}
