#pragma once

#include <QChartView>
#include <QFont>
#include <QString>

#include <optional>

class QCategoryAxis;
class QChart;
class QPrinter;
class QValueAxis;

namespace kox {

// The chart of a graph, on screen and on paper. It is drawn antialiased and
// repainted whole: points arrive one at a time and rescale the axes, and
// partial repaints of the scene would leave specks of the old markers behind.
// Its time axis labels points by their number (each label stands on its
// point and is never cut short); its value axis shows plain numbers.
class GraphChartView : public QChartView {
    Q_OBJECT
public:
    explicit GraphChartView(QChart *chart, QWidget *parent = nullptr);

    // The axes as the graphs use them; the caller adds them to its chart.
    static QCategoryAxis *newTimeAxis();
    static QValueAxis *newValueAxis();

    // Lays the chart out now (it would do so on the next pass of the event
    // loop), so that a change just made is where it will be drawn.
    void layOutChart();

    // A line under the chart, `height` pixels on screen in `font`.
    struct Footnote {
        QString text;
        QFont font;
        int height = 0;
    };
    // Prints the chart on one page of `printer`: below one blank line of the
    // 10-point print font, the chart at its size on screen at the page's left
    // (smaller only when it, with its footnote, would not fit), then the
    // footnote. It is drawn from the chart's scene, not copied as a picture,
    // so lines and texts stay sharp and the user's clipboard stays as it was.
    // False when the page could not be printed.
    bool print(QPrinter &printer, const std::optional<Footnote> &footnote = std::nullopt);
};

}  // namespace kox
