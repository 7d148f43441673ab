/*
 * Turns the command line into a ToolOptions record and later puts that record onto a plot, with
 * the tool's two line printers alongside. The work is in two stages: parseOptions reads the words,
 * keeps most values for later and imports the preferences, while applyPlotOptions needs an
 * existing plot and writes sizes, flags, zoom, limits and --set values to it. Preferences and the
 * xy ratio are put in force in both stages, because the settings are shared by the whole program
 * and may be reset in between. A --set key is tried first as a field of the plot, then as a path
 * into its display records. Both stages report a problem on stderr and return false.
 */
#include <tools/zp2d-plottool/options.h>

#include <zp2d/graphics/plot.h>
#include <framework/settings/settings.h>

#include <cstdio>

namespace {

// Reads "800x600" as 800 and 600. The separator is a lower-case x, zero is accepted and negative
// numbers are refused. The outputs are written before the final check, so a caller must not use
// them after false.
bool parseSize(const QString& text, int& w, int& h)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false;
    bool okH = false;
    w = parts[0].toInt(&okW);
    h = parts[1].toInt(&okH);
    return okW && okH && w >= 0 && h >= 0;
}

// "a,b" into two numbers.
template <class T>
bool parsePair(const QString& text, T& a, T& b)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool okA = false;
    bool okB = false;
    a = T(parts[0].toDouble(&okA));
    b = T(parts[1].toDouble(&okB));
    return okA && okB;
}

bool parseInt(const QString& text, int& v)
{
    bool ok = false;
    // Base 0 follows the C prefixes, so flag words can be given in hex: "0x10" is 16, "16" is 16
    // and "010" is octal 8.
    v = text.toInt(&ok, 0);
    return ok;
}

// The plot's own fields that --set reaches by name.
bool setPlotField(Zp2d::Plot& plot, const QString& key, const QString& value)
{
    // Returns true once a key has been handled here. False sends the caller on to the display
    // records, so it means "not one of mine" as well as "malformed legend value".
    if (key == QLatin1String("title")) {
        plot.setTitle(value);
        return true;
    }
    if (key == QLatin1String("subtitle")) {
        plot.setSubTitle(value);
        return true;
    }
    if (key == QLatin1String("footer_left") || key == QLatin1String("footer_right")) {
        // footer_left goes to slot 0 and footer_right to slot 1.
        plot.setFooter(key.endsWith(QLatin1String("right")) ? 1 : 0, value);
        return true;
    }
    // The position in this table is the axis index handed to the plot, so the order x, y, y2 must
    // stay.
    static const char* const labelKeys[] = {"xlabel", "ylabel", "y2label"};
    for (int axis = 0; axis < 3; ++axis) {
        if (key == QLatin1String(labelKeys[axis])) {
            plot.setUserAxisLabel(axis, value);
            return true;
        }
    }
    // legend.N=code or legend.N=7,x,y: the placement of legend record N.
    if (key.startsWith(QLatin1String("legend."))) {
        bool ok = false;
        // Skips the seven characters of "legend." and reads the rest as the record number, which
        // must be below kLegendCount because it indexes the legends array.
        const int record = key.mid(7).toInt(&ok);
        const QStringList parts = value.split(QLatin1Char(','));
        if (!ok || record < 0 || record >= Zp2d::kLegendCount || (parts.size() != 1 && parts.size() != 3))
            return false;
        // Starts from a copy of the current placement, so a value with a code alone leaves the
        // stored user position as it was. For "legend.2=7,0.5,0.9", record 2 gets code 7, userX
        // 0.5 and userY 0.9.
        Zp2d::LegendPlacement placement = plot.legends[size_t(record)];
        placement.code = parts[0].toInt(&ok);
        // ok carries over from the code and stops the loop at the first bad number, so a later
        // good number cannot hide an earlier failure.
        for (int k = 1; ok && k < parts.size(); ++k)
            (k == 1 ? placement.userX : placement.userY) = parts[k].toDouble(&ok);
        if (!ok)
            return false;
        // Reached after every part has parsed, so a bad number leaves the plot's placement
        // unchanged.
        plot.setLegendPlacement(record, placement);
        return true;
    }
    static const char* const flipKeys[] = {"flip_x", "flip_y", "flip_y2"};
    for (int axis = 0; axis < 3; ++axis) {
        if (key == QLatin1String(flipKeys[axis])) {
            // The match is exact and case-sensitive: "1" and "true" turn the flip on, and other
            // text turns it off.
            plot.axisFlipped[size_t(axis)] = value == QLatin1String("1") || value == QLatin1String("true");
            return true;
        }
    }
    return false;
}

// Set-file keys of the display records that the tool knows, by record path.
QString pathOfKey(const QString& key)
{
    // Built once, at the first call. Two keys may lead to one path, as xyg_cie and xy.cie do. The
    // targets must be paths that setDisplayField accepts, since the result goes straight to it.
    static const std::map<QString, QString> keys = {
        {QStringLiteral("xyg_type"), QStringLiteral("xy.coordinates")},
        {QStringLiteral("xyg_convert"), QStringLiteral("xy.convert")},
        {QStringLiteral("xyg_group"), QStringLiteral("xy.cart.group")},
        {QStringLiteral("xyg_cie"), QStringLiteral("xy.cart.cie")},
        {QStringLiteral("xy.cie"), QStringLiteral("xy.cart.cie")},
        {QStringLiteral("xyg_polar_show"), QStringLiteral("xy.polar.show")},
        {QStringLiteral("xyg_polar_angle"), QStringLiteral("xy.polar.angleStep")},
        {QStringLiteral("xyg_smith_show"), QStringLiteral("xy.smith.show")},
        {QStringLiteral("xyg_smith_angle"), QStringLiteral("xy.smith.angle")},
        {QStringLiteral("xyg_smith_decr"), QStringLiteral("xy.smith.decrement")},
        {QStringLiteral("xsec_impurity"), QStringLiteral("xsection.quantities")},
        {QStringLiteral("vec_colors"), QStringLiteral("mesh.vectors.colours")},
        {QStringLiteral("vec_grid_x"), QStringLiteral("mesh.vectors.gridX")},
        {QStringLiteral("vec_grid_y"), QStringLiteral("mesh.vectors.gridY")},
        {QStringLiteral("vec_linear_interpolation"), QStringLiteral("mesh.vectors.linearInterpolation")},
        {QStringLiteral("light_style"), QStringLiteral("mesh.light.style")},
        {QStringLiteral("light_function"), QStringLiteral("mesh.light.function")},
        {QStringLiteral("light_max"), QStringLiteral("mesh.light.max")},
        {QStringLiteral("light_color"), QStringLiteral("mesh.light.colours")},
        {QStringLiteral("junc_contours"), QStringLiteral("mesh.junctions.contourValue")},
        {QStringLiteral("rsm_style"), QStringLiteral("rsm.mode")},
        {QStringLiteral("rsm_increment"), QStringLiteral("rsm.increment")},
        {QStringLiteral("rsm_range"), QStringLiteral("rsm.range")},
        {QStringLiteral("rsm_color"), QStringLiteral("rsm.contours.colours")},
        {QStringLiteral("rsm_threed_style"), QStringLiteral("rsm.transform.perspective")},
        {QStringLiteral("show_normal"), QStringLiteral("rsm.showNormal")},
        {QStringLiteral("hrx_style"), QStringLiteral("hrx.mode")},
        {QStringLiteral("hrx_group"), QStringLiteral("hrx.oneD.familyName")},
        {QStringLiteral("hrx_sort_points"), QStringLiteral("hrx.oneD.sortPoints")},
        {QStringLiteral("hrx_hide_y_inputs"), QStringLiteral("hrx.oneD.hideYInputs")},
        {QStringLiteral("hrx_hide_x_outputs"), QStringLiteral("hrx.hideXOutputs")},
        {QStringLiteral("hrx_hide_y_outputs"), QStringLiteral("hrx.hideYOutputs")},
        {QStringLiteral("hrx_hide_z_inputs"), QStringLiteral("hrx.hideZInputs")},
        {QStringLiteral("hrx_use_custom_color"), QStringLiteral("hrx.useCustomColours")},
        {QStringLiteral("hrx_red_color"), QStringLiteral("hrx.redColour")},
        {QStringLiteral("hrx_green_color"), QStringLiteral("hrx.greenColour")},
        {QStringLiteral("hrx_blue_color"), QStringLiteral("hrx.blueColour")},
        {QStringLiteral("hrx_granularity"), QStringLiteral("hrx.granularity")},
        {QStringLiteral("hrx_filter"), QStringLiteral("hrx.filter")},
        {QStringLiteral("hrx_filter_column"), QStringLiteral("hrx.filterColumn")},
        {QStringLiteral("hrx_filter_value"), QStringLiteral("hrx.filterValue")},
        {QStringLiteral("hrx_color"), QStringLiteral("hrx.contours.colours")},
        {QStringLiteral("hrx_threed_style"), QStringLiteral("hrx.transform.perspective")},
        {QStringLiteral("hrx_threed_view_x"), QStringLiteral("hrx.transform.view.x")},
        {QStringLiteral("hrx_threed_view_y"), QStringLiteral("hrx.transform.view.y")},
        {QStringLiteral("hrx_threed_view_z"), QStringLiteral("hrx.transform.view.z")},
        {QStringLiteral("hrx_threed_scale_x"), QStringLiteral("hrx.transform.factors.x")},
        {QStringLiteral("hrx_threed_scale_y"), QStringLiteral("hrx.transform.factors.y")},
        {QStringLiteral("hrx_threed_scale_z"), QStringLiteral("hrx.transform.factors.z")},
    };
    auto it = keys.find(key);
    // A key that is not in the table is returned as it came, which is how a full record path such
    // as mesh.contours[0].steps gets through.
    return it == keys.end() ? key : it->second;
}

} // namespace

void out(const QString& line)
{
    // Written as UTF-8 whatever the locale. The flush after each line keeps the order right
    // against stderr when both go to one place, and lets a reader on a pipe see lines as they are
    // made.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void err(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Reads argv from index first on; main passes 2 to step over the program name and the command. It
// stops at the first bad option, with the options read so far already stored.
bool parseOptions(int argc, char** argv, int first, ToolOptions& options)
{
    Zp5d::Settings::ImportMap prefs;
    for (int i = first; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Takes the next word as the option's value and moves the outer loop's i past it, so the
        // value is not read again as an option. The word is taken as it stands, even when it
        // begins with a dash, so "--xrange -5,5" works. When the word is missing, this message
        // comes first and the caller may add its own.
        auto value = [&](QString& v) {
            if (i + 1 >= argc) {
                err(QStringLiteral("%1 needs a value").arg(arg));
                return false;
            }
            v = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        QString v;
        if (arg == QLatin1String("--size")) {
            if (!value(v) || !parseSize(v, options.width, options.height)) {
                err(QStringLiteral("--size wants WxH"));
                return false;
            }
        } else if (arg == QLatin1String("--set")) {
            if (!value(v) || !v.contains(QLatin1Char('='))) {
                err(QStringLiteral("--set wants key=value"));
                return false;
            }
            // Splits at the first equals sign, so "title=a=b" sets the title to "a=b". A vector
            // keeps repeated keys and their order, and applyPlotOptions follows that order.
            options.sets.emplace_back(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        } else if (arg == QLatin1String("--flags0") || arg == QLatin1String("--flags1")) {
            int f = 0;
            if (!value(v) || !parseInt(v, f)) {
                err(QStringLiteral("%1 wants a number").arg(arg));
                return false;
            }
            if (arg.endsWith(QLatin1Char('0'))) {
                options.haveFlags0 = true;
                options.flags0 = f;
            } else {
                options.haveFlags1 = true;
                options.flags1 = f;
            }
        } else if (arg == QLatin1String("--pref")) {
            if (!value(v) || !v.contains(QLatin1Char('='))) {
                err(QStringLiteral("--pref wants Section/Key=value"));
                return false;
            }
            QString key = v.section(QLatin1Char('='), 0, 0);
            // Brings keys to the form with a leading slash, so "Section/Key" and "/Section/Key"
            // are the same entry. The one key named here is kept without it.
            if (!key.startsWith(QLatin1Char('/')) && key != QLatin1String("TwodPlot/ContNumColors"))
                key.prepend(QLatin1Char('/'));
            prefs[key] = v.section(QLatin1Char('='), 1);
            // The map serves the import at the end of this function; this second copy lets
            // applyPlotOptions import the same values again.
            options.prefs.emplace_back(key, v.section(QLatin1Char('='), 1));
        } else if (arg == QLatin1String("--print")) {
            if (!value(v))
                return false;
            // Repeated --print options add up, and empty items are dropped: "a,,b" gives a and b.
            options.print << v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (arg == QLatin1String("--type")) {
            if (!value(v) || !parseInt(v, options.type)) {
                err(QStringLiteral("--type wants a number"));
                return false;
            }
        } else if (arg == QLatin1String("--dump")) {
            options.dump = true;
        } else if (arg == QLatin1String("--no-legends")) {
            options.legends = false;
        } else if (arg == QLatin1String("--map") || arg == QLatin1String("--unmap")
                   || arg == QLatin1String("--probe-world")) {
            double a = 0.0;
            double b = 0.0;
            if (!value(v) || !parsePair(v, a, b)) {
                err(QStringLiteral("%1 wants x,y").arg(arg));
                return false;
            }
            if (arg == QLatin1String("--probe-world"))
                options.probes.emplace_back(a, b);
            else if (arg == QLatin1String("--map"))
                options.maps.emplace_back(a, b);
            else
                options.unmaps.emplace_back(int(a), int(b));
        } else if (arg == QLatin1String("--xrange") || arg == QLatin1String("--yrange")) {
            double* range = arg == QLatin1String("--xrange") ? options.xRange : options.yRange;
            if (!value(v) || !parsePair(v, range[0], range[1])) {
                err(QStringLiteral("%1 wants min,max").arg(arg));
                return false;
            }
        } else if (arg == QLatin1String("--twice")) {
            options.twice = true;
        } else if (arg == QLatin1String("--xlog")) {
            options.xLog = true;
        } else if (arg == QLatin1String("--ylog")) {
            options.yLog = true;
        } else if (arg == QLatin1String("--out")) {
            if (!value(options.out))
                return false;
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            std::pair<double, double>& end = arg == QLatin1String("--from") ? options.from : options.to;
            if (!value(v) || !parsePair(v, end.first, end.second)) {
                err(QStringLiteral("%1 wants x,y").arg(arg));
                return false;
            }
        } else if (arg == QLatin1String("--zoom")) {
            // A missing value becomes an empty list, so the count test below covers that case as
            // well.
            const QStringList parts = value(v) ? v.split(QLatin1Char(',')) : QStringList();
            bool ok = parts.size() == 4;
            // The order is offset x, offset y, factor x, factor y. haveZoom is set after all four
            // have parsed, so a partly filled array is not marked as usable.
            for (int k = 0; ok && k < 4; ++k)
                options.zoom[k] = parts[k].toDouble(&ok);
            if (!ok) {
                err(QStringLiteral("--zoom wants offsetX,offsetY,factorX,factorY"));
                return false;
            }
            options.haveZoom = true;
        } else if (arg == QLatin1String("--xyratio")) {
            if (!value(v) || !parseInt(v, options.xyRatio)) {
                err(QStringLiteral("--xyratio wants a number"));
                return false;
            }
            // Put in force at once for commands that read the setting, and also kept in options so
            // that applyPlotOptions can set it again.
            Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().setValue(options.xyRatio);
        } else if (arg == QLatin1String("--limits")) {
            // One or more axis=min,max words follow.
            bool any = false;
            // Looks at the next word without taking it, and takes it only if it is a valid axis
            // range. With "--limits x=0,10 y2=1,5 a.dat", two ranges are stored and a.dat is left
            // for the outer loop, which files it as a positional word.
            while (i + 1 < argc) {
                const QString word = QString::fromLocal8Bit(argv[i + 1]);
                const int axis = word.startsWith(QLatin1String("x=")) ? 0
                                 : word.startsWith(QLatin1String("y=")) ? 1
                                 : word.startsWith(QLatin1String("y2=")) ? 2
                                                                         : -1;
                double lo = 0.0;
                double hi = 0.0;
                if (axis < 0 || !parsePair(word.section(QLatin1Char('='), 1), lo, hi))
                    break;
                options.limits.push_back({axis, {lo, hi}});
                any = true;
                ++i;
            }
            if (!any) {
                err(QStringLiteral("--limits wants x=min,max y=min,max y2=min,max"));
                return false;
            }
        } else if (arg == QLatin1String("--tech") || arg == QLatin1String("--measured")) {
            if (!value(arg == QLatin1String("--tech") ? options.tech : options.measured))
                return false;
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Must stay behind the known options, since it refuses whatever else starts with two
            // dashes. Words with a single dash go on to the positional list.
            err(QStringLiteral("unknown option %1").arg(arg));
            return false;
        } else {
            options.positional << arg;
        }
    }
    // Done after the loop, so a bad option returns before any --pref value is imported. Entries
    // still in the map after the import are reported as unknown, all of them before the function
    // fails.
    if (!prefs.empty()) {
        Zp5d::Settings::importSections(prefs);
        for (const auto& left : prefs)
            err(QStringLiteral("unknown preference %1").arg(left.first));
        if (!prefs.empty())
            return false;
    }
    return true;
}

bool applyPlotOptions(const ToolOptions& options, Zp2d::Plot& plot)
{
    // A plug-in fixture starts from factory preferences: the command line's
    // come back on top of them.
    if (!options.prefs.empty()) {
        // Keys are not checked again here, because parseOptions has already refused the unknown
        // ones. With a repeated key the last value wins, as it did there.
        Zp5d::Settings::ImportMap prefs;
        for (const auto& [key, value] : options.prefs)
            prefs[key] = value;
        Zp5d::Settings::importSections(prefs);
    }
    // -1 stands for "not given". Set after the preferences, so an explicit --xyratio has the last
    // word.
    if (options.xyRatio != -1)
        Zp5d::Settings::C1D2DPlot::instance().xyPlotRatio().setValue(options.xyRatio);
    // The have flags are needed because 0 is a valid flag word; without them a plot's own flags
    // would be cleared by an option that was not given.
    if (options.haveFlags0)
        plot.setFlagWord(0, options.flags0);
    if (options.haveFlags1)
        plot.setFlagWord(1, options.flags1);
    plot.width = options.width;
    plot.height = options.height;
    if (options.haveZoom)
        plot.setZoom({options.zoom[0], options.zoom[1]}, {options.zoom[2], options.zoom[3]});
    // Each given range also switches that axis's limits on; axes not named keep what the plot had.
    // If an axis is given twice, the later range wins.
    for (const auto& [axis, range] : options.limits) {
        plot.limitsOn[size_t(axis)] = true;
        plot.limitMin[size_t(axis)] = range.first;
        plot.limitMax[size_t(axis)] = range.second;
    }
    // Runs last, so a --set value overrides whatever the steps above wrote to the same field. If
    // one fails, the settings before it stay on the plot, and the message shows the key as typed,
    // not its record path.
    for (const auto& [key, value] : options.sets) {
        if (setPlotField(plot, key, value))
            continue;
        if (!Zp2d::setDisplayField(plot.display, pathOfKey(key), value)) {
            err(QStringLiteral("cannot set %1=%2").arg(key, value));
            return false;
        }
    }
    return true;
}
