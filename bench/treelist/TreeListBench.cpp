// Inserting 10,000 items and scrolling through them page by page: the tree-list beside QTreeWidget.
#include <benchmark/benchmark.h>

#include "lobby/rooms/treelist/TreeListCtrl.h"
#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"
#include "platform/win/WinApp.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
constexpr int kItems = 10000;
constexpr int kWidth = 300, kHeight = 400;

void EnsureApp()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_treelist";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    WinLayerInit();
}

// A parent for the control that answers nothing.
class CBenchParent : public CWnd {};

// The control: every item inserted at the end of the top level, then one paint per page from
// the top to the bottom (the paint goes into a bitmap through WM_PAINT with a DC).
void TreeListRun()
{
    CBenchParent parent;
    parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, kWidth, kHeight}, nullptr, 0);
    CTreeListCtrl tree;
    tree.Create(WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, &parent, 100);
    char text[32];
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text;
    for (int i = 0; i < kItems; ++i) {
        std::snprintf(text, sizeof text, "item %d", i);
        tree.SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    CBitmap* old = dc.SelectObject(&bitmap);
    HTREEITEM last = 0, top = 1;
    while (top != last) {
        last = top;
        tree.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&dc));
        tree.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
        top = static_cast<HTREEITEM>(tree.SendMessage(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
    }
    dc.SelectObject(old);
    tree.DestroyWindow();
    parent.DestroyWindow();
}

// The anchor: the same items in a QTreeWidget, one paint of its view per page.
void TreeWidgetRun()
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(kWidth, kHeight);
    for (int i = 0; i < kItems; ++i)
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString("item %1").arg(i)}));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QScrollBar* bar = tree.verticalScrollBar();
    int last = -1;
    while (bar->value() != last) {
        last = bar->value();
        tree.viewport()->render(&image);
        bar->setValue(bar->value() + bar->pageStep());
    }
}

double Seconds(void (*run)())
{
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TreeList(benchmark::State& state)
{
    EnsureApp();
    for (auto _ : state)
        TreeListRun();
}
BENCHMARK(BM_TreeList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeWidget(benchmark::State& state)
{
    EnsureApp();
    for (auto _ : state)
        TreeWidgetRun();
}
BENCHMARK(BM_TreeWidget)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both in turn, so a change of the machine's load hits both; the counters are the medians of
// the runs and their ratio (the goal: at most 2).
void BM_TreeListVersusTreeWidget(benchmark::State& state)
{
    EnsureApp();
    std::vector<double> ours, anchor;
    for (auto _ : state) {
        anchor.push_back(Seconds(TreeWidgetRun));
        ours.push_back(Seconds(TreeListRun));
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double treeList = median(ours), treeWidget = median(anchor);
    state.counters["treelist_ms"] = treeList * 1000;
    state.counters["qtreewidget_ms"] = treeWidget * 1000;
    state.counters["ratio"] = treeList / treeWidget;
}
BENCHMARK(BM_TreeListVersusTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
