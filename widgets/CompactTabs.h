#pragma once

class QTabWidget;

// Tabs drawn as the original page controls drew them, six pixels either side of the caption, so a
// window's row of tabs fits its width as it did there and needs no scroll arrows.
void useCompactTabs(QTabWidget *tabs);
