#include "widgets/CompactTabs.h"

#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int tabHorizontalSpace = 12;

class CompactTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return tabHorizontalSpace;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void useCompactTabs(QTabWidget *tabs)
{
    // The style lives as long as the page control; its tab bar, made first, goes first.
    auto *style = new CompactTabStyle;
    style->setParent(tabs);
    tabs->tabBar()->setStyle(style);
    tabs->tabBar()->setUsesScrollButtons(false);
}
