// The confirmation panel and the overlay that draws it over a screen.

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/components/ConfirmOverlay.h"
#include "app/components/ConfirmPanel.h"
#include "app/components/ThemeFocusRing.h"
#include "app/components/ConfirmText.h"
#include "app/components/SizeTextList.h"
#include "app/components/Theme.h"
#include "snapshot_util.h"
#include "support/Settle.h"

using namespace Sweep;

namespace {

QString shownPlainText(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

QList<ConfirmItem> items(int n)
{
    QList<ConfirmItem> out;
    for (int i = 0; i < n; ++i)
        out.append({qint64(i + 1) * 1024 * 1024 * 37, QStringLiteral("~/Movies/素材/拍摄-%1.mov").arg(i + 1)});
    return out;
}

struct Counts {
    int confirmed = 0;
    int cancelled = 0;
};

ConfirmPanel* makePanel(Counts& counts, int n, bool destructive)
{
    qint64 total = 0;
    const QList<ConfirmItem> list = items(n);
    for (const ConfirmItem& i : list)
        total += i.size.value_or(0);
    return new ConfirmPanel(QStringLiteral("⚠ 最终确认"), ConfirmText::moveToTrashMessage(QStringLiteral("文件"), n, total),
                            list, QStringLiteral("✔ 确认移入回收站（可恢复）"), destructive,
                            [&counts] { ++counts.confirmed; }, [&counts] { ++counts.cancelled; });
}

// A window with a header strip and a "screen" under it.
struct ScreenWindow {
    QWidget* window;
    QWidget* screen;
};

ScreenWindow makeWindow()
{
    auto* window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(860, 640);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QLabel(QStringLiteral("标题栏"), window);
    header->setFixedHeight(120);
    layout->addWidget(header);
    auto* screen = new QWidget(window);
    auto* sl = new QVBoxLayout(screen);
    for (int i = 0; i < 8; ++i)
        sl->addWidget(new QLabel(QStringLiteral("列表行 %1").arg(i), screen));
    layout->addWidget(screen, 1);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("window not exposed");
    return {window, screen};
}

} // namespace

class TestConfirmPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void batchNoteInMessage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("note");
        QTest::newRow("ten: no note") << 10 << QString();
        QTest::newRow("eleven: two batches") << 11 << QStringLiteral("⚠ 数量超过 10 个，将自动分 2 批依次移入回收站。");
        QTest::newRow("twenty-five: three batches") << 25 << QStringLiteral("⚠ 数量超过 10 个，将自动分 3 批依次移入回收站。");
    }
    void batchNoteInMessage()
    {
        QFETCH(int, count);
        QFETCH(QString, note);
        Counts counts;
        ConfirmPanel* panel = makePanel(counts, count, false);
        QWidget* w = Snapshot::host(panel, 540);
        const QString shown = shownPlainText(panel->messageLabel());
        QVERIFY2(shown.startsWith(QStringLiteral("以下 %1 个文件（共 ").arg(count)), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("**")));
        if (note.isEmpty()) {
            QVERIFY(!shown.contains(QStringLiteral("数量超过")));
            QVERIFY(!shown.contains(QLatin1Char('\n')));
        } else {
            QVERIFY2(shown.endsWith(QStringLiteral("\n\n") + note), qPrintable(shown));
        }
        // Every item is in the list.
        QCOMPARE(panel->listView()->model()->rowCount(), count);
        if (count == 25)
            Snapshot::save(w, QStringLiteral("confirm_panel_batches"));
        w->close();
    }

    // Return and Enter press the focused button, as in every dialog; the
    // focus starts on 取消, so Return on a fresh panel never confirms.
    void returnPressesTheFocusedButton()
    {
        Counts counts;
        ConfirmPanel* panel = makePanel(counts, 3, true);
        QWidget* w = Snapshot::host(panel, 540);
        QPushButton* confirm = panel->confirmButton();
        QVERIFY(!confirm->isDefault());
        QVERIFY(!confirm->autoDefault());

        QApplication::setActiveWindow(w);
        panel->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel->cancelButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(counts.cancelled, 1);
        QCOMPARE(counts.confirmed, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(counts.cancelled, 2);
        QCOMPARE(counts.confirmed, 0);

        // A key sent to the panel itself, or to a button without the focus,
        // presses nothing.
        QTest::keyClick(panel, Qt::Key_Return);
        QTest::keyClick(confirm, Qt::Key_Return);
        QCOMPARE(counts.confirmed, 0);
        QCOMPARE(counts.cancelled, 2);

        // Tab moves between the two buttons only; on 确认, Return confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(confirm));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(counts.confirmed, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(counts.confirmed, 2);
        // Held down, the key presses once.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(counts.confirmed, 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel->cancelButton()));
        QCOMPARE(counts.cancelled, 2);

        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(counts.confirmed, 4);

        // Escape is a cancel, never a confirm.
        panel->setFocus();
        QTest::keyClick(panel, Qt::Key_Escape);
        QCOMPARE(counts.cancelled, 3);
        QCOMPARE(counts.confirmed, 4);
        w->close();
    }

    void focusRingInBrandColour_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("onConfirm");
        QTest::newRow("red confirm") << true << true;
        QTest::newRow("brand confirm") << false << true;
        QTest::newRow("cancel") << true << false;
    }

    // The button Tab reaches shows a brand-coloured ring along its edge,
    // with a white line inside it; a button without the focus shows none.
    // Enter on it still confirms nothing.
    void focusRingInBrandColour()
    {
        QFETCH(bool, destructive);
        QFETCH(bool, onConfirm);
        Counts counts;
        ConfirmPanel* panel = makePanel(counts, 2, destructive);
        QWidget* w = Snapshot::host(panel, 540);
        QApplication::setActiveWindow(w);
        QPushButton* button = onConfirm ? panel->confirmButton() : panel->cancelButton();
        QPushButton* other = onConfirm ? panel->cancelButton() : panel->confirmButton();
        // Share of the points along the straight edges, `inset` px inside,
        // that are close to `colour`.
        const auto edgeShare = [](const QImage& image, int inset, const QColor& colour) {
            int hits = 0;
            int total = 0;
            const auto near = [&](int x, int y) {
                const QColor c = image.pixelColor(x, y);
                ++total;
                if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 40)
                    ++hits;
            };
            const int w = image.width();
            const int h = image.height();
            for (int x = 10; x < w - 10; x += 2) {
                near(x, inset);
                near(x, h - 1 - inset);
            }
            for (int y = 8; y < h - 8; y += 2) {
                near(inset, y);
                near(w - 1 - inset, y);
            }
            return total ? double(hits) / total : 0.0;
        };
        const auto ringed = [&](QPushButton* b) {
            const QImage image = b->grab().toImage();
            return edgeShare(image, 0, ThemeColors::brandPrimary()) > 0.9 && edgeShare(image, 1, ThemeColors::brandPrimary()) > 0.9 &&
                   edgeShare(image, 2, ThemeColors::surface()) > 0.9;
        };
        // Inside the ring (its rounded corners left out): the button as it
        // shows without the focus.
        const auto inside = [](QPushButton* b) {
            QImage image = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const int in = FocusRing::width + 1;
            const int corner = 8;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const bool nearX = x < corner || x >= image.width() - corner;
                    const bool nearY = y < corner || y >= image.height() - corner;
                    if (x < in || y < in || x >= image.width() - in || y >= image.height() - in || (nearX && nearY))
                        image.setPixel(x, y, 0);
                }
            }
            return image;
        };
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(!ringed(button));
        const QImage unfocused = inside(button);

        // Tab from the other button puts the focus on this one.
        QTest::keyClick(other, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        QApplication::processEvents();
        QVERIFY(ringed(button));
        QVERIFY(!ringed(other));
        // The ring is the one mark: no focus box of the style inside it.
        QVERIFY(inside(button) == unfocused);
        if (onConfirm && destructive)
            Snapshot::save(w, QStringLiteral("confirm_panel_focus_ring"));

        // The focused button is the one Return and Enter press.
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
        QCOMPARE(counts.confirmed, onConfirm ? 2 : 0);
        QCOMPARE(counts.cancelled, onConfirm ? 0 : 2);
        QVERIFY(!panel->confirmButton()->isDefault() && !panel->confirmButton()->autoDefault());

        // Focus gone, ring gone.
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QVERIFY(!ringed(button));
        w->close();
    }

    void layoutAndColours_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::newRow("destructive") << true;
        QTest::newRow("plain") << false;
    }
    void layoutAndColours()
    {
        QFETCH(bool, destructive);
        Counts counts;
        ConfirmPanel* panel = makePanel(counts, 2, destructive);
        QWidget* w = Snapshot::host(panel, 540);
        QCOMPARE(panel->width(), 500);
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("⚠ 最终确认"));
        QCOMPARE(panel->cancelButton()->text(), QStringLiteral(" 取消"));
        QCOMPARE(panel->confirmButton()->text(), QStringLiteral("✔ 确认移入回收站（可恢复）"));
        const QColor title = panel->titleLabel()->palette().color(QPalette::WindowText);
        if (destructive)
            QCOMPARE(title.rgb(), ThemeColors::systemRed().rgb());
        else
            QCOMPARE(title, ThemeColors::primaryLabel());
        // Confirm before cancel, both at the trailing edge.
        QVERIFY(panel->confirmButton()->x() < panel->cancelButton()->x());
        QVERIFY(panel->cancelButton()->geometry().right() >= panel->width() - 20 - 2);
        // The confirm button is filled with red or brand orange.
        const QImage button = panel->confirmButton()->grab().toImage();
        const QColor fill = button.pixelColor(6, button.height() / 2);
        const QColor expected = destructive ? ThemeColors::systemRed() : ThemeColors::brandPrimary();
        QVERIFY2(std::abs(fill.red() - expected.red()) + std::abs(fill.green() - expected.green()) +
                         std::abs(fill.blue() - expected.blue()) < 30,
                 qPrintable(fill.name()));
        Snapshot::save(w, QStringLiteral("confirm_panel_") + QLatin1String(QTest::currentDataTag()));
        w->close();
    }

    // A long list measures its rows from cached character advances and
    // shapes only the texts close to the width: a row never gets one line
    // too few (its second line would be drawn over the next row), and for
    // Chinese and Latin text it gets what shaping the whole text gives.
    void rowLinesAsShaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::newRow("Chinese path") << QStringLiteral("~/图片/导入/2019 年/备份 第 1 批/IMG_0001 拷贝.HEIC 文件") << true;
        QTest::newRow("Latin, kerned pairs") << QStringLiteral("AVATAR WAVE To Yo Ty fi fl ffi LT Vo AWAY Tokyo ") << true;
        QTest::newRow("path of a cache") << QStringLiteral("/home/u/.cache/some-package/files/x86_64-linux-gnu/lib.so.6/") << true;
        QTest::newRow("emoji sequences") << QStringLiteral("👨‍👩‍👧‍👦 家 ❤️ é́ 🇨🇳 ") << false;
        QTest::newRow("Arabic") << QStringLiteral("مرحبا بالعالم هذا نص عربي طويل ") << false;
        QTest::newRow("Devanagari") << QStringLiteral("हिन्दी पाठ क्षत्रिय ") << false;
        QTest::newRow("Thai") << QStringLiteral("สวัสดีครับ นี่คือข้อความภาษาไทย ") << false;
    }

    void rowLinesAsShaped()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        const QFont font = ThemeFont::system(12);
        const SizeTextListStyle style{.sizeColumn = 92, .columnGap = 8, .rowGap = 0, .padding = 0, .sizeFont = font,
                                      .textFont = font, .maxHeight = 160, .fitContent = false};
        // Every prefix of the text repeated until well past the width:
        // the widths sweep through the whole range around it.
        QString whole;
        while (QFontMetrics(font).horizontalAdvance(whole) < 900)
            whole += text;
        QList<SizeTextRow> rows;
        for (qsizetype n = 1; n <= whole.size(); ++n) {
            if (!whole.at(n - 1).isHighSurrogate())
                rows.append({QStringLiteral("1 KB"), whole.left(n), false});
        }
        QWidget host;
        host.setFixedWidth(480);
        auto* layout = new QVBoxLayout(&host);
        auto* list = new SizeTextList(rows, style, &host);
        layout->addWidget(list);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const int width = list->textWidth();
        const int lineHeight = list->lineHeight();
        int shorter = 0;
        for (int row = 0; row < rows.size(); ++row) {
            const QString& t = rows.at(row).text;
            const int needed = QFontMetrics(font).horizontalAdvance(t) > width ? 2 : 1;
            const int given = list->sizeHintForRow(row) / lineHeight;
            QVERIFY2(given >= needed, qPrintable(QStringLiteral("%1 of width %2 given %3 line(s)").arg(t).arg(width).arg(given)));
            if (exact)
                QCOMPARE(given, needed);
            shorter += needed == 1 ? 1 : 0;
        }
        // The sweep covers both sides of the width.
        QVERIFY(shorter > 0 && shorter < rows.size());
    }

    void listBox()
    {
        Counts counts;
        // No items: no list box, the message is followed by the buttons.
        ConfirmPanel* none = makePanel(counts, 0, false);
        QWidget* w0 = Snapshot::host(none, 540);
        QVERIFY(none->listView() == nullptr);
        QVERIFY(none->confirmButton()->y() - none->messageLabel()->geometry().bottom() < 30);
        Snapshot::save(w0, QStringLiteral("confirm_panel_no_items"));
        w0->close();

        // Many items: the list scrolls and stays at most 160 high.
        ConfirmPanel* many = makePanel(counts, 40, true);
        QWidget* w1 = Snapshot::host(many, 540);
        QListView* list = many->listView();
        QVERIFY(list->height() <= ConfirmPanel::listMaxHeight);
        QVERIFY(list->height() >= ConfirmPanel::listMaxHeight - 4);
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        w1->close();

        // Data is plain text, long text keeps to two lines and the size
        // column its width.
        const QString tricky = QStringLiteral("<b>粗体?</b> & **不是标记** ") + QString(200, QLatin1Char('x'));
        auto* panel = new ConfirmPanel(QStringLiteral("标题 <i>"), QStringLiteral("说明"), {{0, tricky}, {5, QStringLiteral("短")}},
                                       QStringLiteral("确认 & 移走"), false, [] {}, [] {});
        QWidget* w2 = Snapshot::host(panel, 540);
        QCOMPARE(panel->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(panel->confirmButton()->text(), QStringLiteral("确认 && 移走"));   // no shortcut mark
        QCOMPARE(panel->confirmButton()->shortcut(), QKeySequence());
        QCOMPARE(panel->listView()->model()->index(0, 0).data().toString(), tricky);
        const int lineHeight = QFontMetrics(ThemeFont::system(12)).height();
        QCOMPARE(panel->listView()->sizeHintForRow(0), 2 * lineHeight + 4);
        QCOMPARE(panel->listView()->sizeHintForRow(1), lineHeight);
        Snapshot::save(w2, QStringLiteral("confirm_panel_plain_data"));
        w2->close();
    }

    // A panel over tens of thousands of entries lays out the rows in view
    // when it opens and the rest on later turns of the event loop; in the
    // end every row can be scrolled to, at its own height.
    void longListLaysOutWhatItShowsFirst()
    {
        Counts counts;
        const int n = 25000;
        ConfirmPanel* panel = makePanel(counts, n, false);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(panel);
        host.resize(540, 600);
        host.show();
        QApplication::processEvents();
        QListView* list = panel->listView();
        QVERIFY(list);
        list->viewport()->repaint();
        QVERIFY(list->visualRect(list->model()->index(0, 0)).isValid());
        QVERIFY2(!list->visualRect(list->model()->index(n - 1, 0)).isValid(),
                 "every row was measured before the panel showed");
        QVERIFY(list->height() <= ConfirmPanel::listMaxHeight);

        QTRY_VERIFY_WITH_TIMEOUT(list->visualRect(list->model()->index(n - 1, 0)).isValid(), SweepTest::patience);
        list->scrollToBottom();
        QApplication::processEvents();
        const QRect last = list->visualRect(list->model()->index(n - 1, 0));
        QVERIFY(list->viewport()->rect().intersects(last));
        QCOMPARE(last.height(), QFontMetrics(ThemeFont::system(12)).height());
        QCOMPARE(list->sizeHintForRow(n - 2), QFontMetrics(ThemeFont::system(12)).height() + 4);
    }

    void overlayOverScreen()
    {
        ScreenWindow sw = makeWindow();
        Counts counts;
        int backdrop = 0;
        QPointer<ConfirmOverlay> overlay = new ConfirmOverlay(sw.screen, makePanel(counts, 12, false), [&] { ++backdrop; });
        QApplication::processEvents();
        // The layer covers the whole window; the panel is centred over the
        // screen below the header.
        QCOMPARE(overlay->geometry(), sw.window->rect());
        const QRect panelRect = overlay->panel()->geometry();
        const QRect screenRect(sw.screen->mapTo(sw.window, QPoint(0, 0)), sw.screen->size());
        QVERIFY(qAbs(panelRect.center().x() - screenRect.center().x()) <= 1);
        QVERIFY(qAbs(panelRect.center().y() - screenRect.center().y()) <= 1);
        QCOMPARE(panelRect.width(), 500);
        Snapshot::save(sw.window, QStringLiteral("confirm_overlay"));

        // A click on the layer calls the backdrop action, not the buttons.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(backdrop, 1);
        QCOMPARE(counts.confirmed + counts.cancelled, 0);
        // A click inside the panel is not a backdrop click.
        QTest::mouseClick(overlay->panel(), Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(backdrop, 1);

        // Follows the window's size.
        sw.window->resize(1000, 700);
        QApplication::processEvents();
        QCOMPARE(overlay->geometry(), sw.window->rect());

        // Goes away with its screen.
        delete sw.screen;
        QTRY_VERIFY_WITH_TIMEOUT(overlay.isNull(), SweepTest::patience);
        sw.window->close();
    }

    void overlayKeepsKeyboardFocus()
    {
        // Keys must not reach the screen under the layer: Tab out of the
        // panel, or focus handed to a widget beneath, comes back to it.
        ScreenWindow sw = makeWindow();
        auto* beneath = new QPushButton(QStringLiteral("全选"), sw.screen);
        sw.screen->layout()->addWidget(beneath);
        beneath->show();
        int pressed = 0;
        connect(beneath, &QPushButton::clicked, beneath, [&] { ++pressed; });
        QApplication::setActiveWindow(sw.window);
        QVERIFY(QTest::qWaitForWindowActive(sw.window));
        Counts counts;
        QPointer<ConfirmOverlay> overlay = new ConfirmOverlay(sw.screen, makePanel(counts, 2, false));
        QApplication::processEvents();
        const auto inPanel = [&] { return QApplication::focusWidget() && overlay->isAncestorOf(QApplication::focusWidget()); };
        QVERIFY(inPanel());
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(inPanel(), qPrintable(QString::number(i)));
        }
        beneath->setFocus(Qt::TabFocusReason);
        QVERIFY(inPanel());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(pressed, 0);
        // Closed: the screen gets its keys again.
        overlay->close();
        QApplication::processEvents();
        beneath->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), beneath);
        sw.window->close();
    }

    void overlayClosedByScreen()
    {
        ScreenWindow sw = makeWindow();
        QPointer<ConfirmOverlay> overlay;
        Counts counts;
        auto* panel = new ConfirmPanel(QStringLiteral("⚠ 确认结束进程"), QStringLiteral("结束 **1** 个进程"), {},
                                       QStringLiteral("结束"), true, [&] { ++counts.confirmed; overlay->close(); },
                                       [&] { ++counts.cancelled; overlay->close(); });
        overlay = new ConfirmOverlay(sw.screen, panel);
        QApplication::processEvents();
        QTest::mouseClick(panel->confirmButton(), Qt::LeftButton);
        QCOMPARE(counts.confirmed, 1);
        QTRY_VERIFY_WITH_TIMEOUT(overlay.isNull(), SweepTest::patience);
        sw.window->close();
    }
};

QTEST_MAIN(TestConfirmPanel)
#include "tst_confirm_panel.moc"
