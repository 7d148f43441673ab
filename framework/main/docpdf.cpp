// Turns the Markdown help texts in docs/ into the PDF files that Help >
// Zephrane Help and Release Notes open, at build time, with Qt's own text
// layout: the documents need no tool beyond the program's dependencies.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

// Print resolution of the PDF: text positions are exact at any zoom; the
// pictures keep their own pixels.
constexpr int kPdfResolution = 300;
// The body font in points; headings scale from it.
constexpr qreal kBodyPointSize = 10.5;
// Pictures are batch images of the program; drawn this wide (in the
// layout's pixels, 96 to the inch) they fill most of the A4 text column.
constexpr qreal kPictureWidth = 560;

void fitPictures(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture = document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            if (picture.isNull() || picture.width() <= 0)
                continue;
            image.setWidth(kPictureWidth);
            image.setHeight(kPictureWidth * picture.height() / picture.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Code (the command synopsis, option names, file names) in a fixed-pitch
// face: the Markdown reader asks the platform for one, and the off-screen
// platform of a build machine answers with the body font.
void setCodeInFixedPitch(QTextDocument& document)
{
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setPointSizeF(kBodyPointSize * 0.95);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const bool codeBlock = block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) ||
                               block.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // Inline code is the only text the reader gives a family of its own.
            const bool code = codeBlock || format.fontFixedPitch() || format.hasProperty(QTextFormat::FontFamily);
            if (format.isImageFormat() || !code)
                continue;
            format.setFontFamily(mono.family());
            format.setFontStyleHint(QFont::TypeWriter);
            format.setFontFixedPitch(true);
            format.setFontPointSize(mono.pointSizeF());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

int fail(const QString& message)
{
    std::fprintf(stderr, "zp5d_docpdf: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Build machines have no display: text layout needs only the fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: zp5d_docpdf INPUT.md OUTPUT.pdf TITLE"));
    const QString input = args.at(1);
    const QString output = args.at(2);

    QFile source(input);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(input, source.errorString()));
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument document;
    // Pictures named in the text are found beside it.
    document.setMetaInformation(QTextDocument::DocumentUrl, QUrl::fromLocalFile(QFileInfo(input).absoluteFilePath()).toString());
    QFont font = document.defaultFont();
    font.setPointSizeF(kBodyPointSize);
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    fitPictures(document);
    setCodeInFixedPitch(document);
    document.setMetaInformation(QTextDocument::DocumentTitle, args.at(3));

    // Written beside the target and renamed at the end: a failed build never
    // leaves a truncated document where the program looks for it.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(args.at(3));
        pdf.setCreator(QStringLiteral("Zephrane5D"));
        pdf.setResolution(kPdfResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                      QPageLayout::Millimeter));
        document.print(&pdf);
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    return 0;
}
