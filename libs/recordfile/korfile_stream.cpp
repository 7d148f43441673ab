/*
 * Opens record files by looking at their header and making the reader that fits, or by setting up
 * the ASCII writer. The input constructors wrap their source in a buffer and pass it to
 * createReader. They first hold a reader on an empty buffer, so reader() is never null.
 */
#include <recordfile/korfile_stream.h>

#include <recordfile/korfile_ascii_input.h>
#include <recordfile/korfile_ascii_output.h>
#include <recordfile/korfile_binary_input.h>
#include <recordfile/korfile_compressed_input.h>

KorFileIstream::KorFileIstream()
    : m_reader(new KorFileAsciiInput(new KorFileInputBuffer(""), 1))
{
}

KorFileIstream::KorFileIstream(std::istream* stream) : KorFileIstream()
{
    createReader(new KorFileInputStream(stream, kBufferCapacity));
}

KorFileIstream::~KorFileIstream()
{
    delete m_reader;
}

void KorFileIstream::createReader(KorFileInputBase* buffer)
{
    int32_t consumed = 0;
    const int32_t kind = buffer->streamKind(&consumed);
    const int32_t firstLine = consumed ? 2 : 1;
    KorFileInput* reader;
    switch (kind) {
    case KorFileStreamAscii:
    case KorFileStreamEmpty: reader = new KorFileAsciiInput(buffer, firstLine); break;
    case KorFileStreamBinary: reader = new KorFileBinaryInput(buffer, firstLine); break;
    case KorFileStreamCompressed: reader = new KorFileCompressedInput(buffer, firstLine); break;
    default:
        // No reader takes the buffer here, so it is freed and an empty input stands in; m_kind
        // still records the kind found.
        delete buffer;
        reader = new KorFileAsciiInput(new KorFileInputBuffer(""), 1);
        break;
    }
    delete m_reader;
    m_reader = reader;
    m_kind = kind;
}

KorFileIfstream::KorFileIfstream(const char* path)
{
    createReader(new KorFileInputStream2(path, kBufferCapacity));
}

KorFileIfstream::KorFileIfstream(int descriptor)
{
    createReader(new KorFileInputBufferFd(descriptor, kBufferCapacity));
}

KorFileOstream::~KorFileOstream()
{
    delete m_writer;
}

bool KorFileOstream::finish()
{
    // Without a writer this reports false, like lost output.
    return m_writer && m_writer->finish();
}

KorFileAsciiOfstream::KorFileAsciiOfstream(const char* path)
{
    m_writer = new KorFileAsciiOutput(new KorFileOstreamBuffer2(path, 4096));
}
