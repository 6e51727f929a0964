#include "widgets/StatusBar.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace {

// The longest path in the text: it begins with "/" at the start of a word, or after "(" or a quote
// (and then ends at the closing one), and ends at white space; a ":" "," ";" or "." after it is
// not part of it. Its start and length; length 0 when there is none.
std::pair<qsizetype, qsizetype> longestPath(const QString &text)
{
    std::pair<qsizetype, qsizetype> best{0, 0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('/'))
            continue;
        const QChar before = i > 0 ? text[i - 1] : QLatin1Char(' ');
        QChar closing;
        if (before == QLatin1Char('('))
            closing = QLatin1Char(')');
        else if (before == QLatin1Char('"'))
            closing = QLatin1Char('"');
        else if (!before.isSpace())
            continue;
        qsizetype end = i;
        while (end < text.size() && !text[end].isSpace() && text[end] != closing)
            ++end;
        while (end > i + 1 && QStringLiteral(":,;.").contains(text[end - 1]))
            --end;
        if (end - i > best.second)
            best = {i, end - i};
    }
    return best;
}

// While a message shows, the panels of the bar are its visible children but for the size grip
// and the windows it owns (its tool tip).
bool isPanel(const QWidget *child)
{
    return child->isVisible() && !child->isWindow() && !qobject_cast<const QSizeGrip *>(child);
}

} // namespace

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent) {}

QRect StatusBar::messageArea() const
{
    // As the status bar lays out its message: beside the first permanent panel, which is all that
    // shows while there is a message.
    int left = 6;
    int right = width() - 12;
    for (const QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!isPanel(child))
            continue;
        if (layoutDirection() == Qt::RightToLeft)
            left = std::max(left, child->x() + child->width() + 2);
        else
            right = std::min(right, child->x() - 2);
    }
    return QRect(left, 0, right - left, height());
}

QString StatusBar::shownMessage() const
{
    return fitted(currentMessage(), fontMetrics(), messageArea().width());
}

QString StatusBar::fitted(const QString &text, const QFontMetrics &metrics, int width)
{
    const int whole = metrics.horizontalAdvance(text);
    if (whole <= width)
        return text;
    QString result = text;
    const auto [start, length] = longestPath(text);
    if (length > 0) {
        const QString path = text.mid(start, length);
        // All that the text is too wide by comes out of the path's middle; its two ends stay.
        const int room =
            std::max(metrics.horizontalAdvance(path) - (whole - width), metrics.averageCharWidth() * 4);
        result =
            text.left(start) + metrics.elidedText(path, Qt::ElideMiddle, room) + text.mid(start + length);
    }
    if (metrics.horizontalAdvance(result) > width)
        result = metrics.elidedText(result, Qt::ElideRight, width);
    return result;
}

void StatusBar::paintEvent(QPaintEvent *event)
{
    if (currentMessage().isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // The status bar's own drawing, but for the message, which is drawn fitted.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!isPanel(child))
            continue;
        QStyleOption frame(0);
        frame.rect = child->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, child);
    }
    painter.setPen(palette().windowText().color());
    painter.drawText(messageArea(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownMessage());
}

bool StatusBar::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QStatusBar::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QRect area = messageArea();
    if (area.contains(help->pos()) && shownMessage() != currentMessage()) {
        QToolTip::showText(help->globalPos(), currentMessage(), this, area);
        return true;
    }
    return QStatusBar::event(event);
}
