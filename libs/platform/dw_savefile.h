#pragma once
// The one way the in-house libraries replace a user's file: the data goes to
// a temporary file beside the target, every write and the final flush to disk
// are checked, and only then is the temporary renamed over the target. On any
// failure the old file stays as it was, the temporary is removed and the
// error text names the cause. Qt code reaches it through Zp5d::SaveFile, a
// device over this class.

#include <cstddef>
#include <cstdio>
#include <string>

class DW_SaveFile {
public:
    DW_SaveFile() = default;
    explicit DW_SaveFile(const char* target) { open(target); }
    // Removes the temporary unless commit() succeeded.
    ~DW_SaveFile();
    DW_SaveFile(const DW_SaveFile&) = delete;
    DW_SaveFile& operator=(const DW_SaveFile&) = delete;

    // Creates the temporary beside the UTF-8 path (a link is followed, so the
    // file it names is replaced). With keepContents the temporary starts as a
    // copy of the existing target, for writers that append.
    bool open(const char* target, bool keepContents = false);
    bool isOpen() const { return m_descriptor >= 0; }
    // For a file that must be new: open() fails when the target exists and
    // commit() never replaces one that appeared meanwhile ("File exists").
    void setNewOnly(bool newOnly) { m_newOnly = newOnly; }

    // Writes all bytes; false (and failed()) on a short or failed write.
    bool write(const void* data, std::size_t length);
    // A stdio stream on the temporary, for writers that seek back and patch;
    // its errors are checked at commit. Owned here.
    FILE* stream();

    // Flushes to disk, closes and renames over the target. False when
    // anything failed since open(); the target is then untouched.
    bool commit();
    // Abandons the save: the temporary goes, the target stays.
    void discard();

    // Marks the save failed with an errno value seen by a caller writing
    // through stream(); the first cause is kept.
    void markFailed(int error) { fail(m_target.c_str(), error); }

    bool failed() const { return m_failed; }
    // The first cause of failure, e.g. "/d/f.tdr: No space left on device".
    const std::string& errorString() const { return m_error; }
    // The system's error number of that cause (0 while nothing failed).
    int errorNumber() const { return m_errorNumber; }
    const std::string& targetPath() const { return m_target; }

private:
    void fail(const char* what, int error);

    std::string m_target;
    std::string m_temporary;
    std::string m_error;
    int m_errorNumber = 0;
    int m_descriptor = -1;
    FILE* m_stream = nullptr;
    bool m_failed = false;
    bool m_newOnly = false;
};
