#pragma once
// The result grid as a plain table, for the main window's form without the program behind it.
#include <QTableView>

class ResultGrid : public QTableView
{
public:
    using QTableView::QTableView;
};
