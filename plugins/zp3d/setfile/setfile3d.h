#pragma once
// The 3D set file: the presentation of one 3D view (camera, lights, axes,
// legends, title, markers, display switches and the settings of every
// structure object) as an XML document of type "SetFile-3D", written from a
// scene and applied to one. Names ending in ".set" are the older keyword
// set files, read by the legacy reader that the program installs.

#include <framework/registry/registry.h>
#include <errorstatus/status.h>

#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/xmlreader.h>

#include <QString>

namespace Zp3d {

class Scene;
struct SetFileState;

// One id per keyword, in the vocabulary's order (0 "axes" to 132 "z_samples").
enum class SetFile3DKeyword : int {
#define ZP_SETFILE3D_KEYWORD(name) name,
#include <zp3d/setfile/setfile3d_keywords.inc>
#undef ZP_SETFILE3D_KEYWORD
    count
};
constexpr int kSetFile3DKeywordCount = static_cast<int>(SetFile3DKeyword::count);

// The name as it stands in files; empty outside the table.
const QString& setFile3DKeywordName(SetFile3DKeyword keyword);
// Name to id, case-sensitive; built on first use, read-only afterwards.
const Zp5d::XmlKeywordTable& SetFile3DKeywords();

// Writes the scene's presentation through a save file: success, or
// cannotWriteFile (the previous file, if any, left as it was).
QKor::Error::Status WriteSetFile3D(const QString& fileName, Scene& scene);

// The count a set file read into the scene starts from: the markers the
// scene holds count with the file's, and each kind the writer saves once
// per material, region, electrode, material group or ray of the scene's
// structure takes as many as the writer would save for it. Beside the
// writer, so that a kind it saves per thing is allowed where it is saved.
Zp5d::SetFileElementCount setFile3DElementCount(Scene& scene);

// Applies a set file to the scene. ".set" names (any case) go to the legacy
// reader; anything else is read as XML. A refused file gives
// cannotReadSetFile with the reason; the values that have no undo record
// (camera, zoom, cut plane, projection preferences, contoured quantity) are
// then put back as they were before the read.
QKor::Error::Status ReadSetFile3D(SetFileState& setFileState, const QString& fileName, Scene& scene);

// The XML reader's own work on a document's text: null on success, else the
// message of the first refusal (the non-journaled values then restored).
QString ApplySetFile3DText(const QString& text, Scene& scene);

// The reader of ".set" files, installed by the program's start-up; without
// one such files are refused with cannotReadSetFile.
using LegacySetFileReader3D = QKor::Error::Status (*)(const QString& fileName, Scene& scene);
struct LegacySetFileReaderKind {
    using Provider = LegacySetFileReader3D;
    static constexpr const char* name = "zp3d.legacy-set-file-reader";
};
void setLegacySetFileReader3D(LegacySetFileReader3D reader);
LegacySetFileReader3D legacySetFileReader3D();

// Fills the scene's set-file operations (the 3D view's Load and Save Set File).
void installSetFiles3D();

} // namespace Zp3d
