// Data table costs. Geometry at 1,000 and 100,000 rows (rowTop, rowAt,
// revealCell, pageSize answer from the prefix sum, so both sizes cost the
// same), against a bare array read and against summing the rows on every
// call. One scroll step of a 20,000 x 30 table (place the layers, then
// paint the grid with every visible cell), against painting the same
// visible cells' texts as plain text in one widget.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <random>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/table/ty_data_table_geometry.h"
#include "kits/tessary/table/ui/ty_data_table.h"

using namespace vellumo::kits;

namespace {

double heightOf(int r) { return r % 10 == 0 ? 32.0 : (r % 3 == 0 ? 64.0 : 36.0); }

TyDataTableGeometry geometry(int rows) {
  TyDataTableGeometry g;
  std::vector<TyDataColumn> columns;
  for (int c = 0; c < 30; ++c) {
    TyDataColumn col;
    col.id = QString::number(c);
    col.width = 120 + (c % 4) * 20;
    columns.push_back(col);
  }
  g.setColumns(std::move(columns));
  g.setFrozenColumnCount(1);
  g.setRows(rows, heightOf);
  g.rowTop(rows);  // the sums are made once per rebuild
  return g;
}

std::vector<int> randomRows(int rows) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, rows - 1);
  std::vector<int> out(4096);
  for (int& r : out) r = pick(gen);
  return out;
}

void BM_RowTop(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto g = geometry(rows);
  const auto picks = randomRows(rows);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.rowTop(picks[i++ & 4095]));
}
BENCHMARK(BM_RowTop)->Arg(1000)->Arg(100000);

void BM_BareArrayRead(benchmark::State& state) {
  const int rows = int(state.range(0));
  std::vector<double> tops(std::size_t(rows) + 1, 1.0);
  const auto picks = randomRows(rows);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(tops[std::size_t(picks[i++ & 4095])]);
}
BENCHMARK(BM_BareArrayRead)->Arg(1000)->Arg(100000);

// What summing the rows before r on every call would cost.
void BM_BareSummedRowTop(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto picks = randomRows(rows);
  std::size_t i = 0;
  for (auto _ : state) {
    const int r = picks[i++ & 4095];
    double sum = 0;
    for (int k = 0; k < r; ++k) sum += heightOf(k);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BareSummedRowTop)->Arg(1000)->Arg(100000);

void BM_RowAt(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto g = geometry(rows);
  const auto picks = randomRows(rows);
  const double total = g.contentHeight();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.visibleRows(total * picks[i++ & 4095] / rows, 800));
}
BENCHMARK(BM_RowAt)->Arg(1000)->Arg(100000);

void BM_RevealCell(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto g = geometry(rows);
  const auto picks = randomRows(rows);
  const TyAxisScroll v{true, g.contentHeight() / 2, 0, g.maxVerticalOffset(800), 800};
  const TyAxisScroll h{true, 300, 0, g.maxHorizontalOffset(1200), 1200};
  std::size_t i = 0;
  for (auto _ : state) {
    const int r = picks[i++ & 4095];
    benchmark::DoNotOptimize(g.revealRow(r, v));
    benchmark::DoNotOptimize(g.revealColumn(1 + r % 29, h));
  }
}
BENCHMARK(BM_RevealCell)->Arg(1000)->Arg(100000);

void BM_PageSize(benchmark::State& state) {
  const int rows = int(state.range(0));
  const auto g = geometry(rows);
  const auto picks = randomRows(rows);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.pageSize(800, picks[i++ & 4095]));
}
BENCHMARK(BM_PageSize)->Arg(1000)->Arg(100000);

// The sums made again after a rebuild, on the first question.
void BM_RowOffsetsAfterRebuild(benchmark::State& state) {
  const int rows = int(state.range(0));
  TyRowOffsets offsets;
  for (auto _ : state) {
    offsets.reset(rows, heightOf);
    benchmark::DoNotOptimize(offsets.top(rows / 2));
  }
}
BENCHMARK(BM_RowOffsetsAfterRebuild)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- one scroll step ---------------------------------------------------------

struct Page {
  TyDataTableController controller;
  QWidget root;
  TyDataTable* table;
  QImage target{1200, 800, QImage::Format_ARGB32_Premultiplied};

  Page() {
    root.resize(1200, 800);
    AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    table = new TyDataTable(&root);
    table->setGeometry(root.rect());
    TyDataTableParams p;
    for (int c = 0; c < 30; ++c) {
      TyDataColumn col;
      col.id = QString::number(c);
      col.label = QStringLiteral("Column %1").arg(c);
      col.width = 140;
      p.columns.push_back(col);
    }
    p.rowCount = 20000;
    p.controller = &controller;
    p.frozenColumnCount = 1;
    p.rowHeight = [](int r) { return r % 10 == 0 ? 32.0 : 36.0; };
    p.cellPainter = [](QPainter& painter, const TyCellPaint& c) {
      painter.setPen(c.theme->text.toQColor());
      painter.drawText(c.rect.adjusted(8, 0, -8, 0), Qt::AlignVCenter,
                       QStringLiteral("r%1 c%2").arg(c.position.row).arg(c.position.column));
    };
    table->setParams(std::move(p));
    root.show();
    QCoreApplication::processEvents();
  }
  void paint() {
    QPainter painter(&target);
    root.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
};

// A wheel notch: three rows down, with a little horizontal drift.
void BM_TableScrollStep(benchmark::State& state) {
  Page page;
  page.table->setVerticalOffset(20000 * 36 / 2);
  int step = 0;
  for (auto _ : state) {
    page.table->setVerticalOffset(page.table->verticalOffset() + 3 * 36);
    if (++step % 4 == 0) page.table->setHorizontalOffset(page.table->horizontalOffset() + 20);
    page.paint();
  }
  state.counters["cells"] = page.table->liveCellCount();
}
BENCHMARK(BM_TableScrollStep)->Unit(benchmark::kMillisecond);

// A jump to another place: every visible cell is bound again.
void BM_TableJump(benchmark::State& state) {
  Page page;
  int step = 0;
  for (auto _ : state) {
    page.table->setVerticalOffset((++step % 2) ? 100000 : 500000);
    page.paint();
  }
}
BENCHMARK(BM_TableJump)->Unit(benchmark::kMillisecond);

// The cells a 1200 x 800 table shows at the middle offset, painted as
// plain text in one widget.
class PlainGrid final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (int r = 0; r < 22; ++r) {
      for (int c = 0; c < 9; ++c) {
        painter.drawText(QRectF(c * 140 + 8, 36 + r * 36, 124, 35), Qt::AlignVCenter,
                         QStringLiteral("r%1 c%2").arg(first_ + r).arg(c));
      }
    }
    ++first_;
  }

 private:
  int first_ = 10000;
};

void BM_BarePaintText(benchmark::State& state) {
  PlainGrid root;
  root.resize(1200, 800);
  root.show();
  QCoreApplication::processEvents();
  QImage target(1200, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&target);
    root.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  state.counters["cells"] = 22 * 9;
}
BENCHMARK(BM_BarePaintText)->Unit(benchmark::kMillisecond);

}  // namespace
