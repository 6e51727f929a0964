// Prints the user manual: reads its text (Markdown, kept in the repository beside the other assets)
// and writes it as an A4 PDF with numbered pages. Used at build time only.
//
//   quarnel_make_manual <manual.md> <manual.pdf>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

namespace {

constexpr int resolutionDpi = 300;
constexpr int bodyPointSize = 10;
constexpr qreal marginMm = 20;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manual.md> <manual.pdf>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), bodyPointSize));
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    if (document.isEmpty()) {
        std::fprintf(stderr, "%s holds no text\n", argv[1]);
        return 1;
    }

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QStringLiteral("Quarnel User Manual"));
    pdf.setCreator(QStringLiteral("Quarnel"));
    pdf.setResolution(resolutionDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                  QPageLayout::Millimeter));
    // Without a page size of its own the document is laid out on the writer's pages and numbered.
    document.print(&pdf);
    return 0;
}
