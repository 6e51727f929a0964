/*
 * A modal chooser that lists package files by the names written inside them. Prepare clears any
 * earlier listing, cuts the folder out of the path at its last '/', and scans it with
 * scanPackageFolder. The scan fills three sequences in step: the combo entries, m_descriptions and
 * m_paths, so a combo index also indexes both vectors. Changing the combo's choice shows the
 * matching description in the read-only memo. chooseFile runs the whole exchange and reports
 * NoneFound, Cancelled or Chosen, filling in the path when one is chosen.
 */
#include "forms/script/TFormFileInfoViewer.h"

#include "script/PackageInfo.h"
#include "widgets/Fonts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int fontPointSize = 8;

QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.c_str());
}

} // namespace

TFormFileInfoViewer::TFormFileInfoViewer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("File Information Viewer"));
    setFixedSize(clientWidth, clientHeight);
    setFont(fonts::design(fontPointSize));

    ComboBoxFileList = new QComboBox(this);
    ComboBoxFileList->setGeometry(16, 24, 289, 21);
    connect(ComboBoxFileList, &QComboBox::currentIndexChanged, this,
            [this](int) { ComboBoxFileListChange(); });

    MemoDesc = new QPlainTextEdit(this);
    MemoDesc->setGeometry(16, 61, 289, 91);
    MemoDesc->setFrameStyle(QFrame::NoFrame);
    MemoDesc->setReadOnly(true);
    MemoDesc->setFocusPolicy(Qt::NoFocus);
    MemoDesc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The memo's background takes the button colour, so the description reads as part of the
    // dialog rather than as an edit box.
    QPalette colours = MemoDesc->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    MemoDesc->setPalette(colours);

    ButtonOk = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOk->setGeometry(80, 166, 75, 25);
    ButtonOk->setDefault(true);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    ButtonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ButtonCancel->setGeometry(160, 166, 75, 25);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormFileInfoViewer::Prepare(const std::string &caption, const std::string &folderPath,
                                  const std::string &extension)
{
    Clear();
    // Everything after the last '/' is dropped: "/data/pkgs/" gives "/data/pkgs", "pkgs/sub" gives
    // "pkgs", and a path with no '/' gives an empty folder.
    const std::size_t slash = folderPath.rfind('/');
    m_folder = slash == std::string::npos ? std::string() : folderPath.substr(0, slash);
    setWindowTitle(latin1(caption));
    ScanFolder(m_folder, extension);
    // With nothing listed, the dialog is not shown, though its title is already set.
    if (ComboBoxFileList->count() == 0)
        return false;
    // The combo's signals were blocked while it filled, and it already sits at index 0 after the
    // first addItem, so no change signal fires here. That is why the description is shown
    // explicitly.
    ComboBoxFileList->setCurrentIndex(0);
    ShowDescription();
    return true;
}

std::string TFormFileInfoViewer::GetSelectedFile() const
{
    const int index = ComboBoxFileList->currentIndex();
    // An empty string means nothing is chosen, or the index does not match a stored path.
    if (index < 0 || static_cast<std::size_t>(index) >= m_paths.size())
        return {};
    return m_paths[static_cast<std::size_t>(index)];
}

void TFormFileInfoViewer::Clear()
{
    m_descriptions.clear();
    m_paths.clear();
    {
        // The vectors are already empty by this point; blocking signals keeps clearing the combo
        // from starting a description refresh.
        const QSignalBlocker quiet(ComboBoxFileList);
        ComboBoxFileList->clear();
    }
    setWindowTitle(QString());
    m_folder.clear();
    MemoDesc->clear();
}

void TFormFileInfoViewer::ShowDescription()
{
    const int index = ComboBoxFileList->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_descriptions.size()) {
        MemoDesc->clear();
        return;
    }
    MemoDesc->setPlainText(latin1(m_descriptions[static_cast<std::size_t>(index)]));
}

bool TFormFileInfoViewer::ReadPackageInfo(const std::string &file, std::string &name,
                                          std::string &description, std::string &fileName)
{
    return readPackageInfo(file, name, description, fileName);
}

void TFormFileInfoViewer::ScanFolder(const std::string &folder, const std::string &extension)
{
    // Each entry is added to the combo before its description and path are pushed. Blocking
    // signals for the whole scan keeps a change handler from reading a vector that is still one
    // entry behind.
    const QSignalBlocker quiet(ComboBoxFileList);
    for (PackageEntry &entry : scanPackageFolder(folder, extension)) {
        ComboBoxFileList->addItem(latin1(entry.name));
        m_descriptions.push_back(std::move(entry.description));
        m_paths.push_back(std::move(entry.path));
    }
}

void TFormFileInfoViewer::FormShow()
{
    ComboBoxFileList->setFocus();
}

void TFormFileInfoViewer::ComboBoxFileListChange()
{
    ShowDescription();
}

FileChooser::Result TFormFileInfoViewer::chooseFile(const std::string &caption, const std::string &folder,
                                                    const std::string &extension, std::string &file)
{
    // The folder itself is kept only with its final separator.
    const std::string folderPath = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    if (!Prepare(caption, folderPath, extension))
        return NoneFound;
    // Cancel, Escape and the close box all give Cancelled and leave file unchanged.
    if (exec() != QDialog::Accepted)
        return Cancelled;
    file = GetSelectedFile();
    return Chosen;
}

void TFormFileInfoViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormFileInfoViewer::keyPressEvent(QKeyEvent *event)
{
    // Escape rejects directly instead of going through the base class's key handling.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
