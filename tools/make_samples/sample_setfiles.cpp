// The set files of the generated samples (see sample_setfiles.h), in the
// document form the 2D view's Load Set File and -set read.
#include <tools/make_samples/sample_setfiles.h>

#include <tools/make_samples/mosfet_model.h>
#include <tools/make_samples/sample_tables.h>

#include <cstdio>

namespace MakeSamples {

namespace {

// The cutline runs this far below the gate oxide: inside the inversion
// layer, through both lateral junctions.
constexpr double kCutDepth = 0.002; // um

std::string real(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

const char* const kHeader = "<!DOCTYPE SetFile-2D>\n<setfile version=\"1\" >\n";
// Numbers of logarithmic axes as powers of ten ("10" with the exponent
// raised): the exponent alone reads as a value, a current of -2 A.
const char* const kPowersOfTen = " <properties log_axis_nbrs=\"1\" />\n";

} // namespace

bool writeMosfetSetFile(const std::string& path, std::string* error)
{
    using namespace Mosfet;
    std::string out = kHeader;
    out += " <mesh2d color_mode=\"contours\" display_mode=\"solid\" show_contours=\"true\" show_edges=\"true\""
           " show_electrodes=\"true\" show_junctions=\"true\" show_light=\"false\" show_materials=\"true\""
           " show_mesh=\"false\" show_threed=\"false\" show_vectors=\"false\" >\n";
    out += "  <contours_1 cont_log_impurity=\"Net Doping\" cont_materials=\"Silicon\" cont_min=\"auto\""
           // Thirteen steps: the key's labels fall on multiples of four with room
           // between them (with 24 every other pair of labels touched).
           " cont_max=\"auto\" cont_nsteps=\"13\" cont_type=\"fill\" cont_outline=\"false\" cont_color=\"rainbow\" />\n";
    out += "  <junctions junc_show=\"junctions\" />\n";
    out += "  <cutline cut_from_x=\"" + real(-kHalfWidth) + "\" cut_from_y=\"" + real(kCutDepth) + "\" cut_to_x=\"" +
           real(kHalfWidth) + "\" cut_to_y=\"" + real(kCutDepth) +
           "\" show_mesh=\"false\" show_edges=\"true\" show_materials=\"false\" show_points=\"false\""
           " show_lines=\"true\" xsec_impurity=\"Net Doping\" xsec_impurity=\"Electron Conc\""
           " title_main=\"Along the channel, 2 nm below the oxide\" title_sub=\"auto\""
           // Room above the 1e20 plateau for the key, which stands top right.
           " range_yaxis_min=\"10\" range_yaxis_max=\"22\" />\n";
    out += " </mesh2d>\n";
    // Both keys on the even substrate: under the junctions, above the
    // substrate contact and its label.
    out += " <legend cont_1_at_user_x=\"0.04\" cont_1_at_user_y=\"0.4\" regions_at_user_x=\"0.72\""
           " regions_at_user_y=\"0.46\" />\n";
    out += kPowersOfTen;
    out += "</setfile>\n";
    return saveText(path, out, error);
}

namespace {

std::string ivSetFile(bool gateSwept)
{
    const char* const swept = gateSwept ? "Vg" : "Vd";
    std::string out = kHeader;
    out += " <xygraph show_points=\"false\" show_lines=\"true\" xyg_type=\"0\" xyg_convert=\"false\" >\n";
    out += std::string("  <cartesian xyg_yaxis_scale=\"") + (gateSwept ? "log" : "linear") + "\" xyg_xaxis_lin=\"" +
           swept + "\" xyg_yaxis=\"none\" " + (gateSwept ? "xyg_yaxis_log" : "xyg_yaxis_lin") + "=\"Id\" />\n";
    out += " </xygraph>\n";
    out += std::string(" <annotation title_main=\"") +
           (gateSwept ? "n-MOSFET transfer characteristics" : "n-MOSFET output characteristics") +
           "\" title_sub=\"generated sample, W = 1 um, L = 0.25 um\" label_xaxis=\"" +
           (gateSwept ? "Gate voltage Vg (V)" : "Drain voltage Vd (V)") +
           "\" label_yaxis=\"Drain current Id (A/um)\"" +
           (gateSwept ? "" : " range_yaxis_min=\"0\" range_yaxis_max=\"0.0007\"") + " />\n";
    // The curve list top left, where neither family reaches; no key of
    // the single quantity.
    out += " <legend elec_at=\"0\" overlay_at=\"1\" />\n";
    out += " <plot";
    for (double bias : gateSwept ? gateSweepDrains() : drainFamilyGates())
        out += " label_overlay=\"" + (gateSwept ? gateSweepTitle(bias) : drainFamilyTitle(bias)) +
               "\" lev_line=\"true\" lev_mark=\"false\"";
    out += " />\n";
    if (gateSwept)
        out += kPowersOfTen;
    out += "</setfile>\n";
    return out;
}

} // namespace

bool writeFamilySetFile(const std::string& path, std::string* error)
{
    return saveText(path, ivSetFile(false), error);
}

bool writeGateSweepSetFile(const std::string& path, std::string* error)
{
    return saveText(path, ivSetFile(true), error);
}

bool writeChannelSetFile(const std::string& path, std::string* error)
{
    // Doping and carriers on one logarithmic axis: the junctions are the
    // dips of the doping, the channel the plateau of the electrons.
    std::string out = kHeader;
    out += " <xygraph show_points=\"false\" show_lines=\"true\" xyg_type=\"0\" xyg_convert=\"false\" >\n";
    out += "  <cartesian xyg_yaxis_scale=\"log\" xyg_xaxis_lin=\"x\" xyg_yaxis=\"none\""
           " xyg_yaxis_log=\"Abs Net Doping\" xyg_yaxis_log=\"Electron Conc\" xyg_yaxis_log=\"Hole Conc\" />\n";
    out += " </xygraph>\n";
    out += " <annotation title_main=\"n-MOSFET: cut along the channel\""
           " title_sub=\"source - channel - drain, Vg = 1.5 V\" label_xaxis=\"x (um)\" label_yaxis=\"(/cm3)\" />\n";
    // The key middle right, between the carriers' plateaus and the holes.
    out += " <legend elec_at=\"5\" />\n";
    out += kPowersOfTen;
    out += "</setfile>\n";
    return saveText(path, out, error);
}

bool writeThresholdSetFile(const std::string& path, std::string* error)
{
    // The threshold rises with the gate length: the key bottom right, where
    // the curve never comes.
    std::string out = kHeader;
    out += " <legend elec_at=\"4\" />\n";
    out += "</setfile>\n";
    return saveText(path, out, error);
}

bool writeStatisticsSetFile(const std::string& path, std::string* error)
{
    // Titles only: a set file keeps no chart kind or columns of a
    // statistics plot; the user picks them in View > Display...
    std::string out = kHeader;
    out += " <annotation title_main=\"400 devices across the wafers\""
           " title_sub=\"gate length, oxide thickness and channel implant spread\" />\n";
    out += "</setfile>\n";
    return saveText(path, out, error);
}

bool writeRunTableSetFile(const std::string& path, std::string* error)
{
    // The runs as points: a line through runs sorted by one input zigzags
    // across the others.
    std::string out = kHeader;
    out += " <hrx show_mesh=\"false\" show_points=\"true\" show_lines=\"false\" hrx_xaxis_lin=\"Gate Length\""
           " hrx_yaxis=\"none\" hrx_yaxis_lin=\"Vt\" />\n";
    out += " <annotation title_main=\"Threshold voltage of 27 simulated runs\""
           " title_sub=\"gate length, oxide thickness and channel implant at three levels\" />\n";
    // Top left, above the shortest gates' runs; the longest reach the top right.
    out += " <legend elec_at=\"1\" />\n";
    out += "</setfile>\n";
    return saveText(path, out, error);
}

} // namespace MakeSamples
