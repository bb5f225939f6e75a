// The player list's re-sort and repaint of 1,000 rows, and the chat view's 200 appended lines
// with links, each beside a plain Qt widget doing the same work in the same run.
#include <benchmark/benchmark.h>

#include "controls/ChatRichEdit.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/win/WinApp.h"

#include <QApplication>
#include <QTableWidget>
#include <QTextEdit>
#include <cstdio>
#include <map>
#include <memory>

namespace {
constexpr int kPlayers = 1000;
constexpr int kLines = 200;

void EnsureApp()
{
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_controls";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    WinLayerInit();
}

std::map<uint64_t, RoomPlayer> Players()
{
    std::map<uint64_t, RoomPlayer> players;
    for (int i = 1; i <= kPlayers; ++i) {
        RoomPlayer p;
        p.numberid = i;
        p.areaid = 1;
        std::snprintf(p.base.account, sizeof p.base.account, "acct%d", i);
        std::snprintf(p.base.nickname, sizeof p.base.nickname, "player%d", (i * 7919) % kPlayers);
        p.base.identity = (i % 10 == 0) ? 2 : 0;
        p.base.memberleftdays = 5;
        p.game.score = (i * 104729) % 5000;
        p.game.status = 1;
        players[(uint64_t(1) << 32) | uint32_t(i)] = p;
    }
    return players;
}

// Sorting by the score column and by the nickname column in turn, then painting the list.
void BM_PlayerListSortRepaint(benchmark::State& state)
{
    EnsureApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 400, 600}, nullptr, 0);
    CPlayerListCtrlEx list;
    list.Create(RECT{0, 0, 380, 580}, &parent, 0, 0x1234);
    list.SetColumns("s:1:20,i:1:20,score:15:80,nick:2:120");
    const auto players = Players();
    list.UpdatePlayers(&players);
    parent.ShowWindow(SW_SHOW);
    int column = 2;
    for (auto _ : state) {
        NMLISTVIEW click{{list.m_hWnd, 0x1234, LVN_COLUMNCLICK}, -1, column, 0, 0, 0, {}, 0};
        LRESULT result = 0;
        list.OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &result);
        benchmark::DoNotOptimize(list.GetWidget()->grab());
        column = column == 2 ? 3 : 2;
    }
}

// The anchor: a QTableWidget of the same rows and texts, sorted by the same columns, painted.
void BM_QTableWidgetSortRepaint(benchmark::State& state)
{
    EnsureApp();
    QTableWidget table(kPlayers, 4);
    table.resize(380, 580);
    int row = 0;
    for (const auto& [key, p] : Players()) {
        table.setItem(row, 0, new QTableWidgetItem(""));
        table.setItem(row, 1, new QTableWidgetItem(""));
        auto* score = new QTableWidgetItem;
        score->setData(Qt::DisplayRole, p.game.score);
        table.setItem(row, 2, score);
        table.setItem(row, 3, new QTableWidgetItem(QString::fromLatin1(p.base.nickname)));
        ++row;
    }
    table.show();
    int column = 2;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        table.sortItems(column, order);
        benchmark::DoNotOptimize(table.grab());
        column = column == 2 ? 3 : 2;
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}

// 200 lines with a link each into a fresh chat view, the posted scrolls handled.
void BM_ChatViewAppend(benchmark::State& state)
{
    EnsureApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 420, 300}, nullptr, 0);
    CFont font;
    font.CreatePointFont(90, "宋体");
    for (auto _ : state) {
        CRoomChatView view;
        view.Create(&parent, 1234, RECT{0, 0, 400, 280}, WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY);
        for (int i = 0; i < kLines; ++i)
            view.AppendMessage(0x1, "张三：", "see <$the table@1001@$> at line " + std::to_string(i), font, 0xFF0000,
                               0x000000);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.GetTextLength());
    }
}

// The anchor: QTextEdit::append of the same lines, the sender coloured and the link a link,
// into a fresh view.
void BM_QTextEditAppend(benchmark::State& state)
{
    EnsureApp();
    for (auto _ : state) {
        QTextEdit edit;
        edit.resize(400, 280);
        edit.setReadOnly(true);
        for (int i = 0; i < kLines; ++i)
            edit.append(QString::fromUtf16(u"<span style=\"color:#0000ff\">张三：</span>see <a href=\"1001\">the table</a> at line ") +
                        QString::number(i));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(edit.document()->characterCount());
    }
}
}  // namespace

BENCHMARK(BM_QTableWidgetSortRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerListSortRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatViewAppend)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
