// The shell's rules that need no window: scan modes, the home card order,
// the disk gauge, the report view's texts and the Markdown report.

#include "app/DiskStatusText.h"
#include "app/HomeEntries.h"
#include "app/MarkdownReportWriter.h"
#include "app/ReportTexts.h"
#include "app/ScanMode.h"
#include "platform/UserDefaults.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Sweep;

namespace {

// Maps each mode to its raw value, the stored title, so order checks compare plain texts.
QStringList titles(const QList<ScanMode>& modes)
{
    QStringList list;
    for (ScanMode mode : modes)
        list << rawValue(mode);
    return list;
}

// The five cards shown when no valid order is stored, in order; the one-click card joins only once
// a list has been stored.
const QStringList kDefaults = {QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")};

TrashItem trashItem(const QString& path, qint64 size)
{
    // Name is the last path segment; kind, date and final flag are fixed, so only path and size
    // vary.
    return TrashItem(path.section(QLatin1Char('/'), -1), QStringLiteral("文件"), size, QStringLiteral("2024-01-02"),
                     path, false);
}

} // namespace

// Each slot runs against a fresh FixtureHome made in init and dropped in cleanup, so folders and
// files made in one test never carry over to the next.
class TstAppLogic : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanModeTable();
    void loadOrder_data();
    void loadOrder();
    void movesAndPersist();

    void gaugeFill_data();
    void gaugeFill();
    void capacityText();

    void reportTexts_data();
    void reportTexts();
    void failedLineTexts();
    void saveMessages();

    void markdownLayout();
    void markdownTrashAndEmpty();
    void markdownEscaping_data();
    void markdownEscaping();
    void markdownFileNameCannotFakeLines();
    void writeIntoDownloads();
    void writeFailsWithoutDownloads();
    void writeNeverReplacesWhatStandsAtTheName();

private:
    std::unique_ptr<FixtureHome> m_home;
};

void TstAppLogic::init()
{
    m_home = std::make_unique<FixtureHome>();
    // A home that failed to set up fails the slot before its test body runs.
    QVERIFY(m_home->isValid());
}

void TstAppLogic::cleanup()
{
    m_home.reset();
}

void TstAppLogic::scanModeTable()
{
    const QList<ScanMode> all = allCases<ScanMode>();
    // Thirteen modes, whose raw titles must come in exactly this order.
    QCOMPARE(all.size(), 13);
    QCOMPARE(titles(all), QStringList({QStringLiteral("首页"), QStringLiteral("一键扫描"), QStringLiteral("回收站"), QStringLiteral("大文件"), QStringLiteral("大文件夹"), QStringLiteral("重复文件"), QStringLiteral("安装包"), QStringLiteral("下载"),
                                       QStringLiteral("占用应用"), QStringLiteral("已安装应用"), QStringLiteral("深度清理"), QStringLiteral("端口监测"), QStringLiteral("隐私体检")}));
    QStringList glyphs;
    // Each mode must round-trip through its raw value, use that value as its id, and hash exactly
    // as that text does.
    for (ScanMode mode : all) {
        glyphs << ScanModes::icon(mode);
        QCOMPARE(fromRawValue<ScanMode>(rawValue(mode)), std::optional<ScanMode>(mode));
        QCOMPARE(ScanModes::id(mode), rawValue(mode));
        QCOMPARE(qHash(mode), qHash(rawValue(mode)));
    }
    // One glyph per mode, joined in the same order as the titles.
    QCOMPARE(glyphs.join(QString()), QStringLiteral("首扫站件夹复包下占装深端隐"));
    // An empty text, a trailing space, an English word and a prefix all fail, so parsing matches
    // whole titles exactly.
    for (const QString& bad : {QString(), QStringLiteral("首页 "), QStringLiteral("home"), QStringLiteral("大文")})
        QVERIFY(!fromRawValue<ScanMode>(bad));
}

void TstAppLogic::loadOrder_data()
{
    QTest::addColumn<QJsonValue>("stored");   // undefined: nothing stored
    QTest::addColumn<QStringList>("expected");

    // Any stored list, even an empty one, puts the one-click card before the defaults.
    const QStringList withOneClick = QStringList{QStringLiteral("一键扫描")} + kDefaults;
    QTest::newRow("nothing stored") << QJsonValue(QJsonValue::Undefined) << kDefaults;
    QTest::newRow("empty list") << QJsonValue(QJsonArray()) << withOneClick;
    // Stored titles come right after one-click, then each default not stored, in default order:
    // 回收站 and 大文件 are taken, leaving 安装包, 下载 and 深度清理.
    QTest::newRow("two stored") << QJsonValue(QJsonArray{QStringLiteral("回收站"), QStringLiteral("大文件")})
                                << QStringList{QStringLiteral("一键扫描"), QStringLiteral("回收站"), QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("深度清理")};
    // All three titles are unknown (a different word, English, a leading space) and are dropped,
    // leaving what an empty list gives.
    QTest::newRow("unknown titles") << QJsonValue(QJsonArray{QStringLiteral("清理"), QStringLiteral("Trash"), QStringLiteral(" 回收站")}) << withOneClick;
    // One-click stored in the middle is moved to the front, not listed twice.
    QTest::newRow("one-click third")
        << QJsonValue(QJsonArray{QStringLiteral("下载"), QStringLiteral("大文件"), QStringLiteral("一键扫描"), QStringLiteral("回收站")})
        << QStringList{QStringLiteral("一键扫描"), QStringLiteral("下载"), QStringLiteral("大文件"), QStringLiteral("回收站"), QStringLiteral("安装包"), QStringLiteral("深度清理")};
    // Modes outside the defaults, even the home page, are kept as stored, and all five defaults
    // follow because none of them was stored.
    QTest::newRow("mode outside defaults")
        << QJsonValue(QJsonArray{QStringLiteral("隐私体检"), QStringLiteral("首页")})
        << QStringList{QStringLiteral("一键扫描"), QStringLiteral("隐私体检"), QStringLiteral("首页"), QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")};
    // A repeated title stays repeated in the result.
    QTest::newRow("repeated mode") << QJsonValue(QJsonArray{QStringLiteral("回收站"), QStringLiteral("回收站")})
                                   << QStringList{QStringLiteral("一键扫描"), QStringLiteral("回收站"), QStringLiteral("回收站"), QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("深度清理")};
    // A value that is not a list, or a list holding anything but text, is treated like nothing
    // stored: defaults only, without one-click.
    QTest::newRow("a text, not a list") << QJsonValue(QStringLiteral("回收站")) << kDefaults;
    QTest::newRow("list with a number") << QJsonValue(QJsonArray{QStringLiteral("回收站"), 3}) << kDefaults;
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("a"), QStringLiteral("回收站")}}) << kDefaults;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << kDefaults;
}

void TstAppLogic::loadOrder()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QStringList, expected);
    const QString key = QString::fromLatin1(HomeEntries::orderKey);
    // The key's text is checked too, since movesAndPersist reads the stored list by this literal
    // name.
    QCOMPARE(key, QStringLiteral("homeEntriesOrder"));
    if (!stored.isUndefined())
        Platform::UserDefaults::setValue(key, stored);
    // The order comes from the settings as read on a worker.
    Platform::UserDefaults::startReading();
    // QTRY_VERIFY keeps the event loop turning until the worker's reading arrives, and fails after
    // its default timeout.
    QTRY_VERIFY(HomeEntries::orderKnown());
    QCOMPARE(titles(HomeEntries::loadOrder()), expected);
    // Loading never writes.
    if (stored.isUndefined())
        QVERIFY(Platform::UserDefaults::value(key).isUndefined());
    else
        QCOMPARE(Platform::UserDefaults::value(key), stored);
}

void TstAppLogic::movesAndPersist()
{
    // This first call's result is discarded; the order is used only after orderKnown() turns true.
    HomeEntries::loadOrder();
    QTRY_VERIFY(HomeEntries::orderKnown());
    const QList<ScanMode> start = HomeEntries::loadOrder();
    // Moving past either end, or from an index outside the list, gives no result.
    QVERIFY(!HomeEntries::movedUp(start, 0));
    QVERIFY(!HomeEntries::movedDown(start, int(start.size()) - 1));
    QVERIFY(!HomeEntries::movedUp(start, int(start.size())));
    QVERIFY(!HomeEntries::movedDown(start, -1));

    // Moving index 1 up swaps it with index 0: 大文件 and 安装包 trade places.
    const auto up = HomeEntries::movedUp(start, 1);
    QVERIFY(up);
    QCOMPARE(titles(*up), QStringList({QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));
    QCOMPARE(titles(start), kDefaults);   // the original list is untouched
    // Moving index 3 down swaps 深度清理 with 回收站 at index 4.
    const auto down = HomeEntries::movedDown(start, 3);
    QVERIFY(down);
    QCOMPARE(titles(*down), QStringList({QStringLiteral("大文件"), QStringLiteral("安装包"), QStringLiteral("下载"), QStringLiteral("回收站"), QStringLiteral("深度清理")}));

    // persist stores exactly the given titles; loadOrder then shows them behind the one-click
    // card.
    HomeEntries::persist(*up);
    QCOMPARE(Platform::UserDefaults::stringList(QStringLiteral("homeEntriesOrder")),
             std::optional<QStringList>(QStringList({QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")})));
    QCOMPARE(titles(HomeEntries::loadOrder()),
             QStringList({QStringLiteral("一键扫描"), QStringLiteral("安装包"), QStringLiteral("大文件"), QStringLiteral("下载"), QStringLiteral("深度清理"), QStringLiteral("回收站")}));

    // The one-click card moved down is stored there, and comes first again.
    const auto oneClickDown = HomeEntries::movedDown(HomeEntries::loadOrder(), 0);
    // Stored with one-click at index 1, yet loadOrder still places it first.
    HomeEntries::persist(*oneClickDown);
    QCOMPARE(Platform::UserDefaults::stringList(QStringLiteral("homeEntriesOrder"))->at(1), QStringLiteral("一键扫描"));
    QCOMPARE(HomeEntries::loadOrder().first(), ScanMode::oneClick);

    QCOMPARE(HomeEntries::description(ScanMode::privacy), QStringLiteral("体检 AI 残留 / 密钥 / 常驻程序等隐私风险"));
    QCOMPARE(HomeEntries::description(ScanMode::home), QStringLiteral("磁盘容量仪表与清理入口（当前页面）"));
}

void TstAppLogic::gaugeFill_data()
{
    // The rows show the fill as track × percent / 100, held between a floor of 8 and the track
    // width: 1% of 300 is 3, raised to 8; 180% is capped at 300; on a 5-wide track 50% gives 2.5,
    // and the floor of 8 wins even over the track.
    QTest::addColumn<double>("track");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("fill");
    QTest::newRow("half of 300") << 300.0 << 50.0 << 150.0;
    QTest::newRow("empty reading") << 300.0 << 0.0 << 8.0;
    QTest::newRow("tiny share raised") << 300.0 << 1.0 << 8.0;
    QTest::newRow("just below full") << 300.0 << 99.0 << 297.0;
    QTest::newRow("full") << 300.0 << 100.0 << 300.0;
    QTest::newRow("over full") << 300.0 << 180.0 << 300.0;
    QTest::newRow("narrow track") << 5.0 << 50.0 << 8.0;
    QTest::newRow("negative share") << 300.0 << -20.0 << 8.0;
}

void TstAppLogic::gaugeFill()
{
    QFETCH(double, track);
    QFETCH(double, percent);
    QFETCH(double, fill);
    // QCOMPARE on doubles uses fuzzy comparison, so tiny rounding in the fill still passes.
    QCOMPARE(DiskStatusText::gaugeFillWidth(track, percent), fill);
}

void TstAppLogic::capacityText()
{
    // Texts read free, used, total; the empty reading prints a plain 0 B, while 200 GiB prints
    // with one decimal as 200.0 GB.
    QCOMPARE(DiskStatusText::capacityText(DiskInfo::empty), QStringLiteral("可用 0 B / 已用 0 B / 总容量 0 B"));
    const qint64 gib = 1024LL * 1024 * 1024;
    QCOMPARE(DiskStatusText::capacityText(DiskInfo(500 * gib, 300 * gib, 200 * gib)),
             QStringLiteral("可用 200.0 GB / 已用 300.0 GB / 总容量 500.0 GB"));
    // 500 used of 1000 is 50%, which is half of a 300 track.
    QCOMPARE(DiskStatusText::gaugeFillWidth(300, DiskInfo(1000, 500, 500).usedPercent()), 150.0);
}

// The four kinds of report: counts, titles and which list is shown.
void TstAppLogic::reportTexts_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("okResults");
    QTest::addColumn<int>("failedResults");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("listTitle");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("failedRow");

    // For emptying the Trash, the count and lines come from the removed entries: 7 entries and no
    // results give 7 lines.
    QTest::newRow("empty the Trash") << int(ReportActionType::emptyTrash) << 0 << 0 << 7 << "永久清空回收站"
                                     << "处理文件明细（7）" << 7 << false;
    // Deleting Trash entries shares the emptying title; its lines are the 2 removed entries plus
    // the 1 failed result, so the two successful results add no line of their own.
    QTest::newRow("delete Trash entries, some failed")
        << int(ReportActionType::deleteTrashItems) << 2 << 1 << 2 << "永久清空回收站" << "处理文件明细（3）" << 3 << true;
    // Other actions list every result: 3 successes plus 1 failure make 4 lines, and the failure
    // adds a summary row.
    QTest::newRow("move to Trash") << int(ReportActionType::moveToTrash) << 3 << 1 << 0 << "大文件移入回收站"
                                   << "处理文件明细（4）" << 4 << true;
    QTest::newRow("installed apps") << int(ReportActionType::installedApps) << 2 << 0 << 0 << "已安装应用移入回收站"
                                    << "处理文件明细（2）" << 2 << false;
    // No results and no entries still give a title, with a count of zero.
    QTest::newRow("nothing at all") << int(ReportActionType::moveToTrash) << 0 << 0 << 0 << "大文件移入回收站"
                                    << "处理文件明细（0）" << 0 << false;
}

void TstAppLogic::reportTexts()
{
    QFETCH(int, action);
    QFETCH(int, okResults);
    QFETCH(int, failedResults);
    QFETCH(int, removed);
    QFETCH(QString, operation);
    QFETCH(QString, listTitle);
    QFETCH(int, lines);
    QFETCH(bool, failedRow);

    QList<ReportItem> results;
    // Successes are 2048 bytes each with no reason; failures have size 0 and a reason.
    for (int i = 0; i < okResults; ++i)
        results << ReportItem(QStringLiteral("/h/ok%1").arg(i), 2048, true, std::nullopt);
    for (int i = 0; i < failedResults; ++i)
        results << ReportItem(QStringLiteral("/h/bad%1").arg(i), 0, false, QStringLiteral("无法移动"));
    QList<TrashItem> items;
    for (int i = 0; i < removed; ++i)
        items << trashItem(QStringLiteral("/h/.local/share/Trash/files/t%1").arg(i), 1024);
    // Freed is 4096 bytes; before is the empty reading, and after is 1000 total, 400 used, 600
    // free.
    const CleanupReport report(ReportActionType(action), 4096, results, items, DiskInfo::empty,
                               DiskInfo(1000, 400, 600));

    QCOMPARE(ReportTexts::listTitle(report), listTitle);
    // 4096 bytes print as 4.00 KB.
    QCOMPARE(ReportTexts::freedText(report), QStringLiteral("4.00 KB"));
    const QList<ReportTexts::DetailLine> detail = ReportTexts::detailLines(report);
    QCOMPARE(detail.size(), lines);
    if (report.isTrashEmptyAction()) {
        // The entries removed, then each failed line with its reason.
        for (int i = 0; i < detail.size(); ++i) {
            if (i < items.size()) {
                QCOMPARE(detail.at(i).text, items.at(i).path);
                QCOMPARE(detail.at(i).sizeText, QStringLiteral("1.00 KB"));
                QVERIFY(!detail.at(i).failed);
            } else {
                // Failed lines are numbered from 0 again, hence i minus the entries shown before
                // them; path and reason are joined by two spaces, a dash and two spaces.
                QCOMPARE(detail.at(i).text, QStringLiteral("/h/bad%1  —  无法移动").arg(i - items.size()));
                QVERIFY(detail.at(i).failed);
            }
        }
    }

    const QList<ReportTexts::SummaryRow> rows = ReportTexts::summaryRows(report);
    QStringList rowTitles;
    for (const auto& row : rows)
        rowTitles << row.title;
    // Three rows always come first; 失败 appears only when failures exist; then come the disk
    // readings before and after.
    QStringList expectedTitles = {QStringLiteral("操作类型"), QStringLiteral("操作时间"), QStringLiteral("成功")};
    if (failedRow)
        expectedTitles << QStringLiteral("失败");
    expectedTitles << QStringLiteral("磁盘（操作前）") << QStringLiteral("磁盘（操作后）");
    QCOMPARE(rowTitles, expectedTitles);
    QCOMPARE(rows.at(0).value, operation);
    QCOMPARE(rows.at(1).value, report.timestamp);
    QCOMPARE(rows.at(2).value, QString::number(report.successCount) + QStringLiteral(" 个"));
    if (failedRow) {
        QCOMPARE(rows.at(3).value, QString::number(report.failedCount) + QStringLiteral(" 个"));
        QVERIFY(rows.at(3).danger);
    }
    // The disk rows omit the total; 600 bytes print as 600.0 B, while zero stays 0 B.
    QCOMPARE(rows.at(rows.size() - 2).value, QStringLiteral("可用 0 B / 已用 0 B"));
    QCOMPARE(rows.last().value, QStringLiteral("可用 600.0 B / 已用 400.0 B"));
    // Only the 失败 row is marked danger.
    for (const auto& row : rows)
        QCOMPARE(row.danger, row.title == QStringLiteral("失败"));
}

void TstAppLogic::failedLineTexts()
{
    // A failure with no reason gets the word 失败 in its place; a reason that itself holds the path
    // is printed as given.
    const QList<ReportItem> results = {
        ReportItem(QStringLiteral("/h/a.bin"), 1536, true, std::nullopt),
        ReportItem(QStringLiteral("/h/b.bin"), 0, false, std::nullopt),
        ReportItem(QStringLiteral("/h/c.bin"), 0, false, QStringLiteral("路径受保护：/h/c.bin")),
    };
    const CleanupReport report(ReportActionType::moveToTrash, 1536, results, {}, DiskInfo::empty, DiskInfo::empty);
    const auto lines = ReportTexts::detailLines(report);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).text, QStringLiteral("/h/a.bin"));
    // 1536 bytes print as 1.50 KB, and a failed entry shows 0 B.
    QCOMPARE(lines.at(0).sizeText, QStringLiteral("1.50 KB"));
    QVERIFY(!lines.at(0).failed);
    QCOMPARE(lines.at(1).text, QStringLiteral("/h/b.bin  —  失败"));
    QCOMPARE(lines.at(1).sizeText, QStringLiteral("0 B"));
    QVERIFY(lines.at(1).failed);
    QCOMPARE(lines.at(2).text, QStringLiteral("/h/c.bin  —  路径受保护：/h/c.bin"));
    // Distinct lines carry distinct ids.
    QVERIFY(lines.at(0).id != lines.at(1).id);
}

void TstAppLogic::saveMessages()
{
    // No path means saving failed; a path yields a success text that names it.
    const auto failed = ReportTexts::saveMessage(std::nullopt);
    QCOMPARE(failed.text, QStringLiteral("报告生成失败"));
    QVERIFY(failed.failed);
    const auto saved = ReportTexts::saveMessage(QStringLiteral("/h/Downloads/x.md"));
    QCOMPARE(saved.text, QStringLiteral("✓ 已保存：/h/Downloads/x.md"));
    QVERIFY(!saved.failed);
}

void TstAppLogic::markdownLayout()
{
    const qint64 mib = 1024 * 1024;
    const QList<ReportItem> results = {
        ReportItem(QStringLiteral("/h/big.iso"), 150 * mib, true, std::nullopt),
        ReportItem(QStringLiteral("/h/gone.bin"), 0, false, QStringLiteral("文件不存在")),
        ReportItem(QStringLiteral("/h/quiet.bin"), 0, false, std::nullopt),
    };
    // Before is 4096 total, 1024 used and 3072 free, giving 可用 3.00 KB / 已用 1.00 KB in the disk
    // line.
    const CleanupReport report(ReportActionType::moveToTrash, 150 * mib, results, {}, DiskInfo(4096, 1024, 3072),
                               DiskInfo::empty);
    // Exact text: a failure with no reason still gets the dash and a trailing space, 150 MiB
    // prints as 150.0 MB, and the footer ends without a newline.
    const QString expected = QStringLiteral(
        "# 磁盘清理报告\n"
        "\n"
        "- 操作类型：大文件移入回收站\n"
        "- 操作时间：%1\n"
        "- 释放空间：150.0 MB\n"
        "- 成功：1 / 失败：2\n"
        "- 磁盘状态：操作前 可用 3.00 KB / 已用 1.00 KB；操作后 可用 0 B / 已用 0 B\n"
        "\n"
        "## 文件明细\n"
        "\n"
        "- [150.0 MB] /h/big.iso\n"
        "- [失败] /h/gone.bin — 文件不存在\n"
        "- [失败] /h/quiet.bin — \n"
        "\n"
        "> 由 Sweepbarrow 生成").arg(report.timestamp);
    QCOMPARE(MarkdownReportWriter::markdown(report), expected);
}

void TstAppLogic::markdownTrashAndEmpty()
{
    // Trash actions list the removed entries, then each failed line with
    // its reason.
    const QList<ReportItem> results = {
        ReportItem(QStringLiteral("/t/a"), 10, true, std::nullopt),
        ReportItem(QStringLiteral("/t/b"), 0, false, QStringLiteral("删除失败")),
    };
    const CleanupReport trash(ReportActionType::deleteTrashItems, 10, results, {trashItem(QStringLiteral("/t/a"), 10)},
                              DiskInfo::empty, DiskInfo::empty);
    const QStringList lines = MarkdownReportWriter::markdown(trash).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(2), QStringLiteral("- 操作类型：永久清空回收站"));
    QCOMPARE(lines.at(5), QStringLiteral("- 成功：1 / 失败：1"));
    QCOMPARE(lines.at(6), QStringLiteral("- 磁盘状态：操作前 可用 0 B / 已用 0 B；操作后 可用 0 B / 已用 0 B"));
    // The detail lists the removed entry /t/a once, then the failed result; the successful result
    // for /t/a adds no second line.
    QCOMPARE(lines.mid(8), QStringList({QStringLiteral("## 文件明细"), QStringLiteral(""), QStringLiteral("- [10.00 B] /t/a"),
                                        QStringLiteral("- [失败] /t/b — 删除失败"), QStringLiteral(""),
                                        QStringLiteral("> 由 Sweepbarrow 生成")}));

    const CleanupReport empty(ReportActionType::emptyTrash, 0, {}, {}, DiskInfo::empty, DiskInfo::empty);
    const QString text = MarkdownReportWriter::markdown(empty);
    // With nothing to list, the heading is followed only by its own blank line and the blank line
    // before the footer.
    QVERIFY(text.endsWith(QStringLiteral("## 文件明细\n\n\n> 由 Sweepbarrow 生成")));
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

void TstAppLogic::markdownEscaping_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "/h/照片 2024 (1).jpg" << "/h/照片 2024 (1).jpg";
    // Markdown's table, code, emphasis and link characters, and HTML's angle brackets, each get
    // one backslash.
    QTest::newRow("markup") << "/h/a|b`c*d_e[f]g" << "/h/a\\|b\\`c\\*d\\_e\\[f\\]g";
    QTest::newRow("html") << "/h/<img src=x>.png" << "/h/\\<img src=x\\>.png";
    // As the rows show it ("\\" a backslash, "\n", "\xNN", "\uNNNN"),
    // each backslash of that escaped once more for Markdown.
    QTest::newRow("backslash") << "/h/a\\*b" << "/h/a\\\\\\\\\\*b";
    // A newline is first written as a backslash and n, and that backslash is doubled, so line
    // breaks never reach the file.
    QTest::newRow("line breaks") << "/h/a\nb\r\nc" << "/h/a\\\\nb\\\\r\\\\nc";
    QTest::newRow("controls") << QString(QStringLiteral("/h/t\tb")) + QChar(0x7F) + QChar(0x1B) + QChar(0x85)
                              << "/h/t\\\\tb\\\\x7F\\\\x1B\\\\u0085";
    QTest::newRow("unicode separators") << QString(QStringLiteral("/h/a")) + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029)
                                        << "/h/a\\\\u2028b\\\\u2029";
    // The override is written out rather than kept, so it cannot reorder how the path displays.
    QTest::newRow("an override") << QString(QStringLiteral("/h/invoice")) + QChar(0x202E) + QStringLiteral("fdp.exe")
                                 << "/h/invoice\\\\u202Efdp.exe";
    // A character outside the basic plane that is neither a control nor a separator passes through
    // unchanged.
    QTest::newRow("emoji kept") << "/h/🧹.txt" << "/h/🧹.txt";
}

void TstAppLogic::markdownEscaping()
{
    QFETCH(QString, raw);
    QFETCH(QString, escaped);
    QCOMPARE(MarkdownReportWriter::escapeText(raw), escaped);
}

void TstAppLogic::markdownFileNameCannotFakeLines()
{
    const QString evil = QStringLiteral("/h/x\n- [999.0 GB] /fake\n\n> 由 Sweepbarrow 生成");
    const QList<ReportItem> results = {
        ReportItem(evil, 5, true, std::nullopt),
        ReportItem(QStringLiteral("/h/y"), 0, false, QStringLiteral("失败原因\n- [1.00 GB] /also fake")),
    };
    const CleanupReport report(ReportActionType::moveToTrash, 5, results, {}, DiskInfo::empty, DiskInfo::empty);
    const QStringList lines = MarkdownReportWriter::markdown(report).split(QLatin1Char('\n'));
    // The fixed lines are the title, a blank, five facts, a blank, the heading and a blank, then,
    // after the entries, one blank and the footer.
    QCOMPARE(lines.size(), 12 + 2);   // 12 fixed lines + one per entry
    QVERIFY(lines.at(10).startsWith(QStringLiteral("- [5.00 B] /h/x\\\\n- \\[999.0 GB\\] /fake")));
    QCOMPARE(lines.at(11), QStringLiteral("- [失败] /h/y — 失败原因\\\\n- \\[1.00 GB\\] /also fake"));
    // The footer text planted in the name does not form a second footer line.
    QCOMPARE(lines.count(QStringLiteral("> 由 Sweepbarrow 生成")), 1);
    QCOMPARE(lines.last(), QStringLiteral("> 由 Sweepbarrow 生成"));
}

void TstAppLogic::writeIntoDownloads()
{
    const QString downloads = m_home->makeDir(QStringLiteral("Downloads"));
    const QList<ReportItem> results = {ReportItem(QStringLiteral("/h/a_b.bin"), 100, true, std::nullopt)};
    const CleanupReport report(ReportActionType::moveToTrash, 100, results, {}, DiskInfo::empty, DiskInfo::empty);

    // The times taken around the write bound the stamp found in the file name.
    const QDateTime before = QDateTime::currentDateTime();
    const std::optional<QString> saved = MarkdownReportWriter::write(report);
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(saved);
    const QFileInfo info(*saved);
    QCOMPARE(info.absolutePath(), downloads);
    const QString name = info.fileName();
    // The name is 磁盘清理报告- followed by an 8-digit date, a dash, a 6-digit time and .md.
    static const QRegularExpression pattern(QStringLiteral("^磁盘清理报告-(\\d{8}-\\d{6})\\.md$"));
    const QRegularExpressionMatch match = pattern.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    // The stamp has whole seconds while before keeps milliseconds, so a stamp up to a second
    // earlier than before is allowed.
    QVERIFY(stamp >= before.addSecs(-1) && stamp <= after);
    // fileNameFor must build the same name from the stamp; the overwrite test relies on this to
    // predict names.
    QCOMPARE(name, MarkdownReportWriter::fileNameFor(stamp));

    QFile file(*saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // No UTF-8 byte order mark at the start and no newline at the end.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!bytes.endsWith('\n'));
    QCOMPARE(QString::fromUtf8(bytes), MarkdownReportWriter::markdown(report));
    // The underscore in the path is escaped inside the file as well.
    QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("- [100.0 B] /h/a\\_b.bin")));
    // Nothing but the report was left in the folder (no temporary file).
    QCOMPARE(QDir(downloads).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
}

void TstAppLogic::writeFailsWithoutDownloads()
{
    const CleanupReport report(ReportActionType::moveToTrash, 0, {}, {}, DiskInfo::empty, DiskInfo::empty);
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("Downloads"))));
    // A missing Downloads folder makes write return nothing.
    QVERIFY(!MarkdownReportWriter::write(report));
    // The folder is used as found, never created.
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("Downloads"))));

    // A file where the folder should be.
    m_home->makeFile(QStringLiteral("Downloads"), 3);
    // A plain 3-byte file standing at the folder's name also makes write fail.
    QVERIFY(!MarkdownReportWriter::write(report));
}

void TstAppLogic::writeNeverReplacesWhatStandsAtTheName()
{
    // A file outside the fixture home; in Downloads, named like the report
    // of this second and the next ones, a file of the user's and links
    // pointing at the outside file.
    QTemporaryDir outside(FixtureHome::realHome() + QStringLiteral("/sweep-outside-XXXXXX"));
    QVERIFY(outside.isValid());
    const QString victim = outside.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const QString downloads = m_home->makeDir(QStringLiteral("Downloads"));
    // Names for now and the next three seconds are taken, so the name of whichever second the
    // write falls in is likely already occupied.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList planted;
    for (int s = 0; s < 4; ++s) {
        const QString name = MarkdownReportWriter::fileNameFor(now.addSecs(s));
        // Second 0 holds a regular file with the user's content; seconds 1 to 3 hold symlinks to
        // the outside file.
        if (s == 0) {
            QFile mine(downloads + QLatin1Char('/') + name);
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        } else {
            QVERIFY(QFile::link(victim, downloads + QLatin1Char('/') + name));
        }
        planted << name;
    }

    const CleanupReport report(ReportActionType::moveToTrash, 0, {}, {}, DiskInfo::empty, DiskInfo::empty);
    const std::optional<QString> saved = MarkdownReportWriter::write(report);
    QVERIFY(saved);
    // The report took the next free name beside the one of its second.
    const QString savedName = QFileInfo(*saved).fileName();
    QVERIFY2(!planted.contains(savedName), qPrintable(savedName));
    // chopped(3) drops .md, so the expected name is one of the planted names with -2 before the
    // extension.
    QVERIFY2(std::any_of(planted.cbegin(), planted.cend(),
                         [&](const QString& name) { return savedName == name.chopped(3) + QStringLiteral("-2.md"); }),
             qPrintable(savedName));
    // The report must be a regular file, not one written through a link.
    QVERIFY(!QFileInfo(*saved).isSymLink());
    QFile file(*saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), MarkdownReportWriter::markdown(report));
    // What stood at the names is as it was; the link's target is untouched.
    QFile mine(downloads + QLatin1Char('/') + planted.first());
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
    // The names planted at seconds 1–3 are still links.
    for (qsizetype i = 1; i < planted.size(); ++i)
        QVERIFY(QFileInfo(downloads + QLatin1Char('/') + planted.at(i)).isSymLink());
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    // No temporary file was left behind.
    for (const QString& entry : QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY2(planted.contains(entry) || entry == savedName, qPrintable(entry));
}

// A main without a GUI: no widgets are built, yet QTRY_VERIFY in the order tests still turns the
// event loop.
QTEST_GUILESS_MAIN(TstAppLogic)
#include "tst_app_logic.moc"
