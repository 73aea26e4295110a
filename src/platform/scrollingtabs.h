#pragma once

class QTabWidget;

// Puts every page of a tab widget into a frameless scroll area that resizes its page, so a
// page whose widgets need more room than the window gives scrolls instead of laying its
// widgets over one another. Titles, tool tips, icons and the current page stay.
void makeTabPagesScroll(QTabWidget *tabs);
