// The player list's fill and its re-sort, and the chat view's appended lines (in one batch, and
// shown line by line), each beside a plain Qt widget doing the same work, the two run in turn.
#include "bench/Interleaved.h"

#include "controls/ChatRichEdit.h"
#include "controls/PlayerListCtrlEx.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/WinApp.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/skingen/DefaultSkin.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace {
constexpr int kSortedPlayers = 1000;
constexpr int kLines = 10000;
constexpr int kScoreColumn = 2;
constexpr const char* kColumns = "s:1:20,i:1:20,score:15:80,nick:2:120";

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

// count players keyed as the room keeps them; a new round changes every player's score.
std::map<uint64_t, RoomPlayer> Players(int count, int round = 0)
{
    std::map<uint64_t, RoomPlayer> players;
    for (int i = 1; i <= count; ++i) {
        RoomPlayer p;
        p.numberid = i;
        p.areaid = 1;
        std::snprintf(p.base.account, sizeof p.base.account, "acct%d", i);
        std::snprintf(p.base.nickname, sizeof p.base.nickname, "player%d", (i * 7919) % count);
        p.base.identity = (i % 10 == 0) ? 2 : 0;
        p.base.memberleftdays = 5;
        p.game.score = (i * 104729 + round * 31) % 5000;
        p.game.status = 1;
        players[(uint64_t(1) << 32) | uint32_t(i)] = p;
    }
    return players;
}

// The player list in a shown window, made before and destroyed after the timed work.
struct PlayerListWindow {
    PlayerListWindow()
    {
        parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 400, 600}, nullptr, 0);
        list.Create(RECT{0, 0, 380, 580}, &parent, 0, 0x1234);
        list.SetColumns(kColumns);
        parent.ShowWindow(SW_SHOW);
    }
    CWnd parent;
    CPlayerListCtrlEx list;
};

// The anchor's table: the same columns, each row's first item keeping the player's key.
struct AnchorTable {
    AnchorTable() : table(0, 4)
    {
        table.resize(380, 580);
        table.show();
    }
    // Adds each player as a row, or sets the texts of the player's row, then sorts by score.
    void AddOrUpdate(const std::map<uint64_t, RoomPlayer>& players)
    {
        QHash<quint64, int> rowOf;
        rowOf.reserve(table.rowCount());
        for (int row = 0; row < table.rowCount(); ++row)
            rowOf.insert(table.item(row, 0)->data(Qt::UserRole).toULongLong(), row);
        int added = 0;
        for (const auto& entry : players)
            added += !rowOf.contains(entry.first);
        int next = table.rowCount();
        table.setRowCount(next + added);
        for (const auto& [key, p] : players) {
            int row = rowOf.value(key, -1);
            if (row < 0) {
                row = next++;
                auto* first = new QTableWidgetItem(QString());
                first->setData(Qt::UserRole, QVariant::fromValue<quint64>(key));
                table.setItem(row, 0, first);
                for (int column = 1; column < 4; ++column)
                    table.setItem(row, column, new QTableWidgetItem);
            }
            table.item(row, 1)->setData(Qt::DisplayRole, p.base.identity);
            table.item(row, kScoreColumn)->setData(Qt::DisplayRole, p.game.score);
            table.item(row, 3)->setData(Qt::DisplayRole, QString::fromLatin1(p.base.nickname));
        }
        table.sortItems(kScoreColumn);
    }
    QTableWidget table;
};

// Fill: the room's players given to UpdatePlayers on an empty list, then again with every score
// changed (each row found and updated), then a paint. The anchor adds or updates the same rows
// by key in a QTableWidget, sorts after each pass as UpdatePlayers does, and paints.
void BM_PlayerListFill(benchmark::State& state)
{
    EnsureApp();
    const int count = static_cast<int>(state.range(0));
    const auto first = Players(count), second = Players(count, 1);
    bench::RunInterleaved(
        state,
        [&] {
            PlayerListWindow window;
            return bench::Seconds([&] {
                window.list.UpdatePlayers(&first);
                window.list.UpdatePlayers(&second);
                benchmark::DoNotOptimize(window.list.GetWidget()->grab());
            });
        },
        [&] {
            AnchorTable anchor;
            return bench::Seconds([&] {
                anchor.AddOrUpdate(first);
                anchor.AddOrUpdate(second);
                benchmark::DoNotOptimize(anchor.table.grab());
            });
        });
    state.counters["players"] = count;
}
BENCHMARK(BM_PlayerListFill)->Arg(500)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerListFill)->Arg(5000)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerListFill)->Arg(15000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sort: a filled list sorted by the score column and by the nickname column in turn, painted
// after each; the anchor sorts a QTableWidget of the same rows by the same columns.
void BM_PlayerListSortRepaint(benchmark::State& state)
{
    EnsureApp();
    const auto players = Players(kSortedPlayers);
    PlayerListWindow window;
    window.list.UpdatePlayers(&players);
    AnchorTable anchor;
    anchor.AddOrUpdate(players);
    int oursColumn = kScoreColumn, anchorColumn = kScoreColumn;
    Qt::SortOrder order = Qt::AscendingOrder;
    bench::RunInterleaved(
        state,
        [&] {
            return bench::Seconds([&] {
                NMLISTVIEW click{{window.list.m_hWnd, 0x1234, LVN_COLUMNCLICK}, -1, oursColumn, 0, 0, 0, {}, 0};
                LRESULT result = 0;
                window.list.OnChildNotify(WM_NOTIFY, 0x1234, reinterpret_cast<LPARAM>(&click), &result);
                benchmark::DoNotOptimize(window.list.GetWidget()->grab());
                oursColumn = oursColumn == kScoreColumn ? 3 : kScoreColumn;
            });
        },
        [&] {
            return bench::Seconds([&] {
                anchor.table.sortItems(anchorColumn, order);
                benchmark::DoNotOptimize(anchor.table.grab());
                anchorColumn = anchorColumn == kScoreColumn ? 3 : kScoreColumn;
                order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            });
        });
}
BENCHMARK(BM_PlayerListSortRepaint)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10,000 lines with a link each into a fresh chat view, the posted scrolls handled; the anchor
// appends the same lines to a fresh QTextEdit, the sender coloured and the link a link.
void BM_ChatViewAppend(benchmark::State& state)
{
    EnsureApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 420, 300}, nullptr, 0);
    CFont font;
    font.CreatePointFont(90, "宋体");
    bench::RunInterleaved(
        state,
        [&] {
            return bench::Seconds([&] {
                CRoomChatView view;
                view.Create(&parent, 1234, RECT{0, 0, 400, 280},
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY);
                for (int i = 0; i < kLines; ++i)
                    view.AppendMessage(0x1, "张三：", "see <$the table@1001@$> at line " + std::to_string(i), font,
                                       0xFF0000, 0x000000);
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(view.GetTextLength());
            });
        },
        [&] {
            return bench::Seconds([&] {
                QTextEdit edit;
                edit.resize(400, 280);
                edit.setReadOnly(true);
                for (int i = 0; i < kLines; ++i)
                    edit.append(
                        QString::fromUtf16(
                            u"<span style=\"color:#0000ff\">张三：</span>see <a href=\"1001\">the table</a> at line ") +
                        QString::number(i));
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(edit.document()->characterCount());
            });
        });
}
BENCHMARK(BM_ChatViewAppend)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kShownLines = 50;  // lines of one run, each shown before the next comes

std::string ChatText(int i)
{
    return "see <$the table@1001@$> at line " + std::to_string(i);
}
QString ChatHtml(int i)
{
    return QString::fromUtf16(
               u"<span style=\"color:#0000ff\">张三：</span>see <a href=\"1001\">the table</a> at line ") +
        QString::number(i);
}

// The default skin's pictures of the chat lines' kinds ("msg.bmp", 42 x 16 each).
const std::string& KindPictures()
{
    static TempProgramFolder folder;
    static const std::string path = [] {
        WriteDefaultSkin(folder.Path() + "resource/");
        return folder.Path() + "resource/msg.bmp";
    }();
    return path;
}

// A room's chat view in a shown window holding a history of lines, and the anchor's view of the
// same history, each shown: the view a room has when the next line comes, each line led by its
// kind's picture.
struct ShownChat {
    explicit ShownChat(int history)
    {
        parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 420, 300}, nullptr, 0);
        font.CreatePointFont(90, "宋体");
        view.Create(&parent, 1234, RECT{0, 0, 400, 280},
                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY);
        icons.Create(42, 16, ILC_COLOR32 | ILC_MASK, 0, 2);
        if (HBITMAP strip = LoadBitmapFile(KindPictures().c_str())) {
            ImageList_AddMasked(icons, strip, 0xFF00FF);
            ::DeleteObject(strip);
        }
        view.m_pImageList = &icons;
        parent.ShowWindow(SW_SHOW);
        for (int i = 0; i < history; ++i)
            Append(i);
        QCoreApplication::processEvents();
    }
    void Append(int i) { view.AppendMessage(0x1, "张三：", ChatText(i), font, 0xFF0000, 0x000000); }
    CWnd parent;
    CFont font;
    CImageList icons;
    CRoomChatView view;
};

template <typename Edit> struct ShownAnchor {
    explicit ShownAnchor(int history)
    {
        edit.resize(400, 280);
        edit.setReadOnly(true);
        edit.document()->addResource(QTextDocument::ImageResource, QUrl("kind"),
                                     QImage(QString::fromStdString(KindPictures())).copy(0, 0, 42, 16));
        edit.show();
        for (int i = 0; i < history; ++i)
            Append(i);
        QCoreApplication::processEvents();
    }
    void Append(int i)
    {
        if constexpr (std::is_same_v<Edit, QTextEdit>)
            edit.append("<img src=\"kind\">" + ChatHtml(i));
        else
            edit.appendHtml("<img src=\"kind\">" + ChatHtml(i));
    }
    Edit edit;
};

// Lines shown one at a time, as a room receives them: each line appended to a view that already
// holds the history, then the events it posted handled and the view repainted before the next
// comes. The anchor does the same with a shown Qt view of the same history, the kind's picture
// first, the sender coloured and the link a link.
template <typename Edit> void ChatLineByLine(benchmark::State& state)
{
    EnsureApp();
    const int history = static_cast<int>(state.range(0));
    ShownChat ours(history);
    ShownAnchor<Edit> anchor(history);
    int line = history, anchorLine = history;
    bench::RunInterleavedSamples(
        state,
        [&](bench::Samples& samples) {
            for (int i = 0; i < kShownLines; ++i)
                samples.push_back(bench::Seconds([&] {
                    ours.Append(line++);
                    QCoreApplication::processEvents();
                }));
        },
        [&](bench::Samples& samples) {
            for (int i = 0; i < kShownLines; ++i)
                samples.push_back(bench::Seconds([&] {
                    anchor.Append(anchorLine++);
                    QCoreApplication::processEvents();
                }));
        },
        "us");
    state.counters["lines"] = history;
}
void BM_ChatLineByLine(benchmark::State& state)
{
    ChatLineByLine<QTextEdit>(state);
}
void BM_ChatLineByLinePlain(benchmark::State& state)
{
    ChatLineByLine<QPlainTextEdit>(state);
}
BENCHMARK(BM_ChatLineByLine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLineByLinePlain)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
