/*
 * Pins down the error catalogue: the kind, code, title and text that each factory in the table
 * must give, and how arguments are put into the texts. A table drives the first test, one row per
 * factory call, while the remaining tests take up placeholder filling, UTF-8 storage and the
 * joined full text. The expected strings are compared exactly, down to line breaks and closing
 * newlines, so a change of wording in the catalogue needs the same change here.
 */
#include <framework/errors/errors.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Zp5d {
namespace {

// One expected catalogue entry: a call that makes the status and the values it must carry. To
// cover another factory, add a row to the table; the test loop needs no change.
struct Entry {
    // Used only to label failures, so it has no effect on what is compared.
    const char* name;
    // The factories take different arguments, or none, so each row wraps its call in a lambda
    // without parameters. The status is thus made inside the test and not while the table is being
    // built.
    std::function<QKor::Error::Status()> make;
    // The rows use 3 for errors, 4 for warnings, 6 for a notice and 8 for success.
    int kind;
    // Codes do not follow the order of the rows and have gaps, so a new row must take its code
    // from the catalogue and not from its neighbour.
    int code;
    // Not unique: two rows share "Can Not Write File" and differ in code and text. A custom title
    // is expected back unchanged, even with a "%1" in it.
    const char* title;
    // The complete text after filling, for example "(0,5,7)" from the three sample counts. Some
    // texts end in a newline and others do not, and the comparison sees the difference.
    const char* text;
};

// Transcribed from the catalogue's table, placeholders filled with the arguments below.
const Entry kEntries[] = {
    {"success", [] { return Errors::success(); }, 8, 0, "OK", "Success"},
    {"badArgument", [] { return Errors::badArgument("-geom"); }, 3, 1, "Bad Argument",
     "Bad or missing argument on the command line for the option '-geom'"},
    {"cannotGrabOpenGLBuffer", [] { return Errors::cannotGrabOpenGLBuffer(); }, 3, 4, "Can Not Grab OpenGL Buffer",
     "Unable to grab the OpenGL frame buffer.\nOperation aborted."},
    {"unableToOpenViewer", [] { return Errors::unableToOpenViewer("f.plt"); }, 3, 5, "Unable To Open A Viewer",
     "Unable to open a viewer for the file\n\"f.plt\".\n"},
    {"cannotReadFile", [] { return Errors::cannotReadFile("a.str"); }, 3, 6, "Can Not Read File",
     "Unable to read the file\n\"a.str\".\n"},
    {"cannotWriteFile", [] { return Errors::cannotWriteFile("b.png"); }, 3, 8, "Can Not Write File",
     "Unable to write to the file\n\"b.png\"."},
    {"cannotOverwriteSetFile", [] { return Errors::cannotOverwriteSetFile(); }, 3, 9, "Can Not Write File",
     "Unable to overwrite selected set file.\n\nPlease check the file's permissions."},
    {"empty3DStructure", [] { return Errors::empty3DStructure("c.str"); }, 3, 13, "Empty 3D Structure",
     "The file \"c.str\"\ndoesn't contain any elements or faces\n"},
    {"invalidImpurityValue", [] { return Errors::invalidImpurityValue(); }, 3, 15,
     "Input structure file has invalid impurity value",
     "Unable to plot Infinity/NaN impurity value. Please correct the file and load again."},
    {"fileNotFound", [] { return Errors::fileNotFound("d.str"); }, 3, 16, "File Not Found",
     "File does not exist\n\n\"d.str\"\n"},
    {"customError", [] { return Errors::customError("My %1 Title", "my text"); }, 3, 17, "My %1 Title", "my text"},
    {"internalError", [] { return Errors::internalError("bad state"); }, 3, 19, "Internal Error", "bad state"},
    {"invalidImpurityIndex", [] { return Errors::invalidImpurityIndex(-3); }, 3, 21, "Invalid Impurity Index",
     "Unable to find the impurity with index -3\nin the current structure."},
    {"invalidNumberOfSamples", [] { return Errors::invalidNumberOfSamples(0, 5, 7); }, 3, 22,
     "Invalid Number of Samples", "Cannot extract vectors due to invalid number of samples (0,5,7)."},
    {"notA3DStructure", [] { return Errors::notA3DStructure("e.str"); }, 3, 24, "Not A 3D Structure",
     "The file \"e.str\"\ndoesn't contain a 3D structure\n"},
    {"structureWithNoRegion", [] { return Errors::structureWithNoRegion("g.str"); }, 3, 25,
     "Structure with no region", "The file \"g.str\"\ndoesn't contain any regions\n"},
    {"emptyView", [] { return Errors::emptyView(); }, 3, 27, "Empty View",
     "Cannot perform this operation, a structure file must be loaded."},
    {"preferencesExportAccessError", [] { return Errors::preferencesExportAccessError(); }, 3, 29, "Access Error",
     "Access error.\n\nPreferences cannot be exported."},
    {"preferencesExportFormatError", [] { return Errors::preferencesExportFormatError(); }, 3, 30, "Format Error",
     "Wrong file format.\n\nPreferences cannot be exported."},
    {"preferencesImportAccessError", [] { return Errors::preferencesImportAccessError(); }, 3, 31, "Access Error",
     "Access error.\n\nPreferences cannot be imported."},
    {"preferencesImportFormatError", [] { return Errors::preferencesImportFormatError(); }, 3, 32, "Format Error",
     "Wrong file format.\n\nPreferences cannot be imported."},
    {"cannotReadSetFile", [] { return Errors::cannotReadSetFile("x.setx", "XML Parse error: Empty file"); }, 3, 33,
     "Can Not Read Set File", "Unable to read Set File\n\"x.setx\"\nXML Parse error: Empty file"},
    {"interProcessCommunicationsError", [] { return Errors::interProcessCommunicationsError(); }, 3, 35,
     "Inter-process Communications Error",
     "An error occurred while establishing the inter-process communications.\nInter-process communications disabled."},
    {"threePointsCollinear", [] { return Errors::threePointsCollinear(); }, 3, 36, "Three Points Are Collinear",
     "Please select three non-collinear points and try again."},
    {"customNotice", [] { return Errors::customNotice("Note", "Done."); }, 6, 18, "Note", "Done."},
    {"emptyPlanarStructure", [] { return Errors::emptyPlanarStructure(); }, 4, 11, "Empty Planar Structure",
     "The 3D Planar Structure is empty"},
    {"emptyScene", [] { return Errors::emptyScene(); }, 4, 12, "Empty Scene",
     "The Scene doesn't contain any Structures"},
    {"noVectorsExtracted", [] { return Errors::noVectorsExtracted(); }, 4, 14, "No Vectors Extracted",
     "All vector samples have zero magnitude."},
    {"undefinedEnvironmentVariable", [] { return Errors::undefinedEnvironmentVariable("KORVANE"); }, 4, 37,
     "Undefined Environment Variable", "The following environment variable is not set: \"KORVANE\"\n"},
};

// The checks are EXPECT ones, so a wrong field does not hide the fields or rows after it.
TEST(Catalogue, EveryEntry)
{
    for (const Entry& e : kEntries) {
        // Without this label a failure would point to the same line for every row.
        SCOPED_TRACE(e.name);
        const QKor::Error::Status s = e.make();
        EXPECT_EQ(s.kind(), e.kind);
        EXPECT_EQ(s.code(), e.code);
        EXPECT_STREQ(s.module(), "Zephrane");
        EXPECT_STREQ(s.title(), e.title);
        EXPECT_STREQ(s.text(), e.text);
        // The errors in this table all have kind 3, so equality is enough here; the rows of kinds
        // 4, 6 and 8 check that isError() is false for them.
        EXPECT_EQ(s.isError(), e.kind == 3);
    }
}

TEST(Catalogue, PlaceholdersAreFilledInOnePass)
{
    // Argument text is never rescanned for placeholders.
    QKor::Error::Status s = Errors::cannotReadSetFile("x%2y.set", "bad %1");
    // Filling the placeholders one after the other would fail here: the "%2" brought in by the
    // file name would be taken for the second placeholder, giving "xbad %1y.set".
    EXPECT_STREQ(s.text(), "Unable to read Set File\n\"x%2y.set\"\nbad %1");
    // The opposite case: were the reason filled in first, its "%1" would then be replaced by the
    // file name.
    s = Errors::cannotReadSetFile("f.set", "line %1 wrong");
    EXPECT_STREQ(s.text(), "Unable to read Set File\n\"f.set\"\nline %1 wrong");
    // An empty name still gets its quotes and line breaks. The status is a temporary, but it lives
    // until the comparison is done.
    EXPECT_STREQ(Errors::cannotReadFile("").text(), "Unable to read the file\n\"\".\n");
}

TEST(Catalogue, NonAsciiTextsAreStoredAsUtf8)
{
    // The bytes C3 A9 and C3 A0 are two accented letters in UTF-8. A hex escape runs on over any
    // hex digits after it; here "j" and "." end the escapes.
    const QKor::Error::Status s = Errors::cannotReadFile(QString::fromUtf8("d\xC3\xA9j\xC3\xA0.str"));
    EXPECT_STREQ(s.text(), "Unable to read the file\n\"d\xC3\xA9j\xC3\xA0.str\".\n");
}

TEST(Catalogue, FullTextStartsWithModuleAndCode)
{
    const std::string full = Errors::cannotReadFile("a.str").fullText();
    // Title and text follow each other without a separator, hence "FileUnable"; only the module
    // and code part ends with a line break of its own.
    EXPECT_EQ(full, "Zephrane: error code: 6\nCan Not Read FileUnable to read the file\n\"a.str\".\n");
}

} // namespace
} // namespace Zp5d
