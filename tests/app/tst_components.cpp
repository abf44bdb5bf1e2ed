// Theme, inline marks, batch note and the small shared views.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>

#include "app/components/ConfirmText.h"
#include "app/components/EmptyStateView.h"
#include "app/components/HintBanner.h"
#include "app/components/InlineMarks.h"
#include "app/components/LoadingView.h"
#include "app/components/QuenlaCard.h"
#include "app/components/ResultBar.h"
#include "app/components/ShrinkLabel.h"
#include "app/components/StatCard.h"
#include "app/components/TCCBanner.h"
#include "app/components/Theme.h"
#include "platform/DesktopServices.h"
#include "safety/TCCService.h"
#include "snapshot_util.h"
#include "support/RecordingDesktopServices.h"
#include "support/Settle.h"
#include "platform/PlaceTexts.h"
#include "support/FixtureHome.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

using namespace Sweep;

using Seg = InlineMarks::Segment;
// Registers the segment list with Qt's meta-type system, so a QTest data column can hold it and
// QFETCH can read it back.
Q_DECLARE_METATYPE(QList<Sweep::InlineMarks::Segment>)

namespace {
// What a rich-text label shows, as plain text.
QString shownPlainText(const QLabel* label)
{
    // Loading the label's rich text into a QTextDocument drops the tags and decodes the entities,
    // so the result is the text a reader sees and not the markup.
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// While it lives, the calling thread reads as the owner's permissions
// say (an administrator's thread lays down, then takes up again, its
// right to read and enter any folder); bound() says whether they bind.
class ReadPastPermissions {
public:
    // A thread that is not running as root is already bound by permissions, so nothing is changed
    // and bound() is true. For root, the two capabilities are cleared or raised, and the thread
    // counts as bound only when a drop went through.
    explicit ReadPastPermissions(bool allowed)
    {
        if (::geteuid() != 0) {
            m_bound = true;
            return;
        }
        // m_changed records whether the kernel accepted the change, so the destructor restores
        // only what this object altered.
        m_changed = set(allowed);
        // With allowed true, even a successful call leaves the override rights in place, so bound
        // stays false.
        m_bound = m_changed && !allowed;
    }
    // Raises the effective bits again from the permitted set, and only when the constructor
    // changed them.
    ~ReadPastPermissions()
    {
        if (m_changed)
            set(true);
    }
    bool bound() const { return m_bound; }

private:
    // Reads the calling thread's capability sets (a pid of 0 in the header means the caller),
    // edits the effective bits of the two rights that read past permissions, and writes the sets
    // back. On systems other than Linux it changes nothing and reports false.
    static bool set(bool on)
    {
#ifndef __linux__
        Q_UNUSED(on);
        return false;
#else
        // The version 3 header covers 64 capability bits as two 32-bit words, which is why data
        // has two elements.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        // Each capability picks its word with cap / 32 and its bit with cap % 32. For example,
        // capability 33 would be bit 1 of word 1.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            const quint32 bit = 1u << (cap % 32);
            // Raising is masked with the permitted set, because capset rejects an effective bit
            // that is not permitted.
            if (on)
                data[cap / 32].effective |= bit & data[cap / 32].permitted;
            else
                data[cap / 32].effective &= ~bit;
        }
        // If the kernel refuses, set returns false, m_changed stays false and the destructor
        // leaves the thread alone.
        return ::syscall(SYS_capset, &header, data) == 0;
#endif
    }
    // True only when this object changed the thread's capabilities and must restore them.
    bool m_changed = false;
    // True when ordinary file permissions apply to the calling thread.
    bool m_bound = false;
};

// The share of pixels of `image` close to `color`.
double shareOf(const QImage& image, const QColor& color, int tolerance = 40)
{
    // Counts the pixels whose summed red, green and blue distance from color is below tolerance,
    // ignoring alpha. For example, 5 hits in a 10×10 image give 0.05.
    qint64 hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) < tolerance)
                ++hits;
        }
    // The max with 1 keeps an empty image from dividing by zero; such an image returns 0.
    return double(hits) / std::max<qint64>(1, qint64(image.width()) * image.height());
}
} // namespace

// Each private slot is a test. A slot ending in _data supplies the rows for the test of the same
// name, which reads them with QFETCH.
class TestComponents : public QObject {
    Q_OBJECT

private slots:
    // Applies the theme once before any test, so the style, the font and every widget rendered
    // below see it.
    void initTestCase()
    {
        Theme::apply(*qApp);
    }

    // One row per palette colour, with the lowercase #rrggbb form that QColor::name produces.
    void palette_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("brandGradientStart") << ThemeColors::brandGradientStart() << "#ffb35c";
        QTest::newRow("brandGradientEnd") << ThemeColors::brandGradientEnd() << "#ff7a3d";
        QTest::newRow("brandPrimary") << ThemeColors::brandPrimary() << "#ff7a3d";
        QTest::newRow("brandDeep") << ThemeColors::brandDeep() << "#ee6a1f";
        QTest::newRow("surface") << ThemeColors::surface() << "#ffffff";
        QTest::newRow("surfaceMuted") << ThemeColors::surfaceMuted() << "#f5f6f8";
        QTest::newRow("line") << ThemeColors::line() << "#e5e8ec";
        QTest::newRow("lineStrong") << ThemeColors::lineStrong() << "#cbd1d8";
        QTest::newRow("ink") << ThemeColors::ink() << "#121417";
        QTest::newRow("ink2") << ThemeColors::ink2() << "#5b6470";
        QTest::newRow("ink3") << ThemeColors::ink3() << "#98a1ac";
        QTest::newRow("danger") << ThemeColors::danger() << "#d9432f";
        QTest::newRow("systemRed") << ThemeColors::systemRed() << "#ff3b30";
        QTest::newRow("systemGreen") << ThemeColors::systemGreen() << "#28cd41";
        QTest::newRow("systemOrange") << ThemeColors::systemOrange() << "#ff9500";
        QTest::newRow("accent") << ThemeColors::accent() << "#007aff";
    }
    void palette()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        // HexRgb leaves out alpha, so opacity is checked separately on the next line.
        QCOMPARE(color.name(QColor::HexRgb), hex);
        QCOMPARE(color.alphaF(), 1.0f);
    }

    // Each alias getter must return the very colour it stands for.
    void aliasesAndOpacities()
    {
        QCOMPARE(ThemeColors::brandPrimary(), ThemeColors::brandGradientEnd());
        QCOMPARE(ThemeColors::warmCard(), ThemeColors::surface());
        QCOMPARE(ThemeColors::warmBackground(), ThemeColors::surface());
        QCOMPARE(ThemeColors::warmBorder(), ThemeColors::line());
        QCOMPARE(ThemeColors::textPrimary(), ThemeColors::ink());
        QCOMPARE(ThemeColors::textSecondary(), ThemeColors::ink2());
        QCOMPARE(ThemeColors::textTertiary(), ThemeColors::ink3());
        // dangerBg is the danger colour at 8 %, not a lighter opaque one.
        QCOMPARE(ThemeColors::dangerBg().rgb(), ThemeColors::danger().rgb());
        // The tolerance allows for alpha stored in 8 bits: 0.08 × 255 is 20.4, stored as 20, which
        // reads back as about 0.0784.
        QVERIFY(qAbs(ThemeColors::dangerBg().alphaF() - 0.08) < 0.005);
        QVERIFY(qAbs(ThemeColors::primaryLabel().alphaF() - 0.85) < 0.005);
        QVERIFY(qAbs(ThemeColors::secondaryLabel().alphaF() - 0.5) < 0.005);
        QVERIFY(qAbs(ThemeColors::separator().alphaF() - 0.1) < 0.005);
        // The same object on every read.
        QCOMPARE(&ThemeColors::brandPrimary(), &ThemeColors::brandPrimary());
        // The brand gradient has exactly two stops, running from the start colour to the end
        // colour.
        const QGradientStops stops = ThemeColors::brandGradient().stops();
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops.first().second, ThemeColors::brandGradientStart());
        QCOMPARE(stops.last().second, ThemeColors::brandGradientEnd());
    }

    void fonts()
    {
        const QFont mono = ThemeFont::mono();
        QCOMPARE(mono.pixelSize(), 12);
        QCOMPARE(mono.weight(), QFont::Normal);
        QCOMPARE(mono.styleHint(), QFont::Monospace);
        QCOMPARE(ThemeFont::body(11).weight(), QFont::Normal);
        // The title size goes through the same rounding as pixelSize(13.5), so the test does not
        // fix its exact pixel value.
        QCOMPARE(ThemeFont::title().pixelSize(), Theme::pixelSize(13.5));
        QCOMPARE(ThemeFont::title().weight(), QFont::DemiBold);
        QCOMPARE(ThemeFont::section().weight(), QFont::DemiBold);
        QCOMPARE(Theme::pixelSize(12), 12);
        // A fractional size maps to whole pixels: 11.5 gives 12, and 12 stays 12.
        QCOMPARE(Theme::pixelSize(11.5), 12);
        QCOMPARE(ThemeRadius::card, 14);
        QCOMPARE(ThemeRadius::control, 8);
        QCOMPARE(ThemeRadius::panel, 16);
        // After Theme::apply the application uses the Fusion style and this CJK family.
        QCOMPARE(QString::fromLatin1(qApp->style()->metaObject()->className()), QStringLiteral("QFusionStyle"));
        QCOMPARE(qApp->font().family(), QStringLiteral("Noto Sans CJK SC"));
    }

    // Every symbol a screen names exists and draws in the colour asked for.
    void symbols_data()
    {
        QTest::addColumn<QString>("name");
        // Every one of these names must resolve. A name missing from the set makes its row fail in
        // symbols().
        for (const char* n : {"eye", "folder", "arrow.clockwise", "doc.on.doc", "doc.on.doc.fill", "checkmark.seal.fill",
                              "sparkles", "lock.fill", "checkmark.square.fill", "square", "mic.fill", "mic.slash.fill",
                              "externaldrive", "arrow.up", "arrow.down", "checkmark.circle.fill", "xmark"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void symbols()
    {
        QFETCH(QString, name);
        QVERIFY(Theme::hasSymbol(name));
        // The symbol is drawn in green at 24 px, and the image must come out 24×24.
        const QImage image = Theme::symbolPixmap(name, ThemeColors::systemGreen(), 24).toImage();
        QCOMPARE(image.size(), QSize(24, 24));
        int drawn = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Pixels above alpha 200 count as drawn. More than 20 of them means the symbol is
                // not blank or a few stray dots.
                if (c.alpha() > 200)
                    ++drawn;
                // Only fully opaque pixels are checked against the colour, because anti-aliased
                // edges blend toward transparency. The allowed drift is 4 in summed channel
                // difference.
                if (c.alpha() == 255) {
                    const QColor g = ThemeColors::systemGreen();
                    QVERIFY(std::abs(c.red() - g.red()) + std::abs(c.green() - g.green()) + std::abs(c.blue() - g.blue()) <= 4);
                }
            }
        QVERIFY2(drawn > 20, qPrintable(name));
        // The plain symbol() call must also give a usable result at 14 px.
        QVERIFY(!Theme::symbol(name, Qt::black, 14).isNull());
    }

    void symbolSheet()
    {
        // Every symbol at 14 and 28 px, for the eye.
        const QStringList names = Theme::symbolNames();
        // Each symbol gets a 40 px column. The 28 px icon starts at x + 6 and the 14 px icon at x
        // + 13, which centres each one: (40 − 28) / 2 = 6 and (40 − 14) / 2 = 13.
        QImage sheet(names.size() * 40, 56, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < names.size(); ++i) {
            p.drawPixmap(i * 40 + 6, 4, Theme::symbolPixmap(names[i], ThemeColors::ink(), 28, 2.0));
            p.drawPixmap(i * 40 + 13, 38, Theme::symbolPixmap(names[i], ThemeColors::brandPrimary(), 14, 2.0));
        }
        p.end();
        // The sheet is only saved under the snapshot folder for viewing. The test fails only if
        // the file cannot be written.
        QVERIFY(sheet.save(Snapshot::dir() + QStringLiteral("/symbols.png")));
    }

    void unknownSymbols()
    {
        // An unknown name gives a null image, and names shaped like paths or left empty are never
        // symbols.
        QVERIFY(Theme::symbol(QStringLiteral("no.such.symbol"), Qt::black, 14).isNull());
        QVERIFY(!Theme::hasSymbol(QStringLiteral("../icons")));
        QVERIFY(!Theme::hasSymbol(QString()));
        QVERIFY(Theme::symbolNames().contains(QStringLiteral("eye")));
    }

    void brandLogoMissing()
    {
        // The test program has no logo beside it: nothing, on every read.
        QVERIFY(!Theme::brandLogo().has_value());
        // A second read must still find nothing.
        QVERIFY(!Theme::brandLogo().has_value());
    }

    void inlineMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Seg>>("segments");
        // Text without marks is one plain segment. Empty text gives no segments at all.
        QTest::newRow("plain") << QStringLiteral("没有标记的文字") << QList<Seg>{{QStringLiteral("没有标记的文字"), false, false}};
        QTest::newRow("empty") << "" << QList<Seg>{};
        QTest::newRow("bold first") << QStringLiteral("**一键扫描**为主入口") << QList<Seg>{{QStringLiteral("一键扫描"), true, false}, {QStringLiteral("为主入口"), false, false}};
        QTest::newRow("code") << "仅扫描主目录 `~/`（排除）"
                              << QList<Seg>{{QStringLiteral("仅扫描主目录 "), false, false}, {QStringLiteral("~/"), false, true}, {QStringLiteral("（排除）"), false, false}};
        QTest::newRow("count in bold") << "以下 **12** 个文件"
                                       << QList<Seg>{{QStringLiteral("以下 "), false, false}, {QStringLiteral("12"), true, false}, {QStringLiteral(" 个文件"), false, false}};
        QTest::newRow("line break kept") << "第一行\n**第二行**"
                                         << QList<Seg>{{QStringLiteral("第一行\n"), false, false}, {QStringLiteral("第二行"), true, false}};
        // Markup in the input is never interpreted: tags and entities stay in the segment text
        // exactly as typed.
        QTest::newRow("html stays text") << "<b>不是粗体</b> & **<i>x</i>**"
                                         << QList<Seg>{{QStringLiteral("<b>不是粗体</b> & "), false, false}, {QStringLiteral("<i>x</i>"), true, false}};
        QTest::newRow("entity stays text") << QStringLiteral("a &amp; b &lt;") << QList<Seg>{{QStringLiteral("a &amp; b &lt;"), false, false}};
        // A mark that is never closed, or one that encloses nothing, stays as literal characters.
        QTest::newRow("unclosed bold") << QStringLiteral("**没有结束") << QList<Seg>{{QStringLiteral("**没有结束"), false, false}};
        QTest::newRow("unclosed code") << QStringLiteral("`没有结束") << QList<Seg>{{QStringLiteral("`没有结束"), false, false}};
        QTest::newRow("empty runs literal") << QStringLiteral("a****b``c") << QList<Seg>{{QStringLiteral("a****b``c"), false, false}};
        QTest::newRow("single stars") << QStringLiteral("*a* 5*3") << QList<Seg>{{QStringLiteral("*a* 5*3"), false, false}};
        // Stars inside backticks are literal. Backticks inside bold give segments that are both
        // bold and code.
        QTest::newRow("marks inside code") << "`**x**` y"
                                           << QList<Seg>{{QStringLiteral("**x**"), false, true}, {QStringLiteral(" y"), false, false}};
        QTest::newRow("code inside bold") << "**a `b` c**"
                                          << QList<Seg>{{QStringLiteral("a "), true, false}, {QStringLiteral("b"), true, true}, {QStringLiteral(" c"), true, false}};
        // In "***x**" the first two stars open bold, so the third star becomes text and the
        // segment is "*x".
        QTest::newRow("three stars") << QStringLiteral("***x**") << QList<Seg>{{QStringLiteral("*x"), true, false}};
        QTest::newRow("two runs") << "**a** b **c**"
                                  << QList<Seg>{{QStringLiteral("a"), true, false}, {QStringLiteral(" b "), false, false}, {QStringLiteral("c"), true, false}};
    }
    void inlineMarks()
    {
        QFETCH(QString, text);
        QFETCH(QList<Seg>, segments);
        const QList<Seg> got = InlineMarks::parse(text);
        // On a mismatch the failure message lists what was parsed, each segment written as
        // [text|flags] with b for bold and c for code.
        if (got != segments) {
            QStringList desc;
            for (const Seg& s : got)
                desc << QStringLiteral("[%1|%2%3]").arg(s.text, s.bold ? QStringLiteral("b") : QStringLiteral(""), s.code ? QStringLiteral("c") : QStringLiteral(""));
            QFAIL(qPrintable(desc.join(QLatin1Char(' '))));
        }
        // The rendered rich text shows exactly the segments' text.
        QString expected;
        for (const Seg& s : segments)
            expected += s.text;
        QTextDocument doc;
        // toHtml escapes the segment text, so the rendered plain text must equal the segments
        // joined together, as plainText() must too.
        doc.setHtml(InlineMarks::toHtml(text, Theme::monoFamily()));
        QCOMPARE(doc.toPlainText(), expected);
        QCOMPARE(InlineMarks::plainText(text), expected);
    }

    void inlineMarksHtmlFormatting()
    {
        // Bold text is wrapped in <b>, literal tags are escaped, and the code run names the mono
        // family.
        const QString html = InlineMarks::toHtml(QStringLiteral("**粗** `代码` <b>"), Theme::monoFamily());
        QVERIFY(html.contains(QStringLiteral("<b>粗</b>")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;")));
        QVERIFY(html.contains(QStringLiteral("Noto Sans Mono CJK SC")));
        QTextDocument doc;
        doc.setHtml(html);
        QTextCursor cursor(&doc);
        // charFormat reads the character before the cursor. Position 1 is 粗 (bold), position 3 is
        // 代 (code), and position 5 is the space after 码 (neither).
        cursor.setPosition(1);
        QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        cursor.setPosition(5);
        QVERIFY(cursor.charFormat().fontWeight() < QFont::Bold);
        cursor.setPosition(3);
        const QFont code = cursor.charFormat().font();
        // The family may be reported by families() or by family(), so both are searched for
        // "Mono".
        QVERIFY((code.families().join(QLatin1Char(',')) + code.family()).contains(QStringLiteral("Mono")));
    }

    void batchNote_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("batches");
        QTest::addColumn<QString>("note");
        // The batch count is the count divided by 10, rounded up: 11 and 20 give 2, and 25 gives
        // 3. At 10 or fewer the note is empty.
        QTest::newRow("none") << 0 << 0 << "";
        QTest::newRow("one") << 1 << 1 << "";
        QTest::newRow("ten") << 10 << 1 << "";
        QTest::newRow("eleven") << 11 << 2 << "\n\n⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。";
        QTest::newRow("twenty") << 20 << 2 << "\n\n⚠ 数量超过 10 个，将自动分 **2 批**依次移入回收站。";
        QTest::newRow("twenty-five") << 25 << 3 << "\n\n⚠ 数量超过 10 个，将自动分 **3 批**依次移入回收站。";
    }
    void batchNote()
    {
        QFETCH(int, count);
        QFETCH(int, batches);
        QFETCH(QString, note);
        QCOMPARE(ConfirmText::batchCount(count), batches);
        QCOMPARE(ConfirmText::batchNote(count), note);
    }

    void moveMessage()
    {
        // 2048 bytes shows as 2.00 KB, so a kilobyte is 1024 bytes here, and the count and size
        // are bolded with the marks.
        QCOMPARE(ConfirmText::moveToTrashMessage(QStringLiteral("文件"), 2, 2048),
                 QStringLiteral("以下 **2** 个文件（共 **2.00 KB**）将被**移入回收站**（可在回收站中恢复）："));
        // Above 10 items the batch note is appended to the message.
        QVERIFY(ConfirmText::moveToTrashMessage(QStringLiteral("缓存条目"), 11, 0)
                    .endsWith(QStringLiteral("将自动分 **2 批**依次移入回收站。")));
    }

    void resultBarTones_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("tone");
        // Each bar kind maps to a single tone, and the rest of the test checks that the bar paints
        // with it.
        QTest::newRow("ok") << int(BarKind::ok) << ThemeColors::brandDeep();
        QTest::newRow("warn") << int(BarKind::warn) << ThemeColors::systemOrange();
        QTest::newRow("err") << int(BarKind::err) << ThemeColors::systemRed();
    }
    void resultBarTones()
    {
        QFETCH(int, kind);
        QFETCH(QColor, tone);
        QCOMPARE(barKindColor(BarKind(kind)), tone);
        auto* bar = new ResultBar(QStringLiteral("已移入回收站 3 个文件（可恢复，释放 1.00 MB）"), BarKind(kind));
        QWidget* w = Snapshot::host(bar, 520);
        const QImage image = bar->grab().toImage();
        // Background: the tone at 8 % over white.
        const QColor bg = image.pixelColor(image.width() / 2, 2);
        QColor expected;
        // The tone composited at 8 % over white gives 1 − 0.08 × (1 − c) for each channel. For
        // example, a channel of 0 becomes 0.92, which is about 235.
        expected.setRgbF(1 - 0.08f * (1 - tone.redF()), 1 - 0.08f * (1 - tone.greenF()), 1 - 0.08f * (1 - tone.blueF()));
        QVERIFY2(std::abs(bg.red() - expected.red()) <= 2 && std::abs(bg.green() - expected.green()) <= 2 &&
                     std::abs(bg.blue() - expected.blue()) <= 2,
                 qPrintable(bg.name()));
        const QLabel* label = bar->findChild<QLabel*>();
        // A plain-text label never treats the message as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->palette().color(QPalette::WindowText).rgb(), tone.rgb());
        // The text uses the tone at 90 % opacity.
        QVERIFY(qAbs(label->palette().color(QPalette::WindowText).alphaF() - 0.9) < 0.01);
        // Each row's snapshot is named after its data tag, such as result_bar_ok.
        Snapshot::save(w, QStringLiteral("result_bar_") + QLatin1String(QTest::currentDataTag()));
        w->close();
    }

    void hintBanner()
    {
        const QString text = QStringLiteral("安全保护：仅扫描主目录 `~/`（排除 `node_modules`、`.npm` 等缓存目录）；\n"
                                            "删除操作将文件**移入回收站（可恢复）**，不是物理删除；<b>&amp;</b> 原样显示。");
        auto* banner = new HintBanner(text);
        QWidget* w = Snapshot::host(banner, 640);
        // The banner keeps the raw text. Its label shows the text with the marks and backticks
        // removed, while tags and entities stay visible.
        QCOMPARE(banner->text(), text);
        QCOMPARE(shownPlainText(banner->label()),
                 QStringLiteral("安全保护：仅扫描主目录 ~/（排除 node_modules、.npm 等缓存目录）；\n"
                                "删除操作将文件移入回收站（可恢复），不是物理删除；<b>&amp;</b> 原样显示。"));
        // A text that names a place of the system shows this system's words.
        const QString placed = QStringLiteral("**缓存文件**扫描 ~/Library/Caches 可再生日志缓存");
        // A banner built from text that names a system place exposes the platform's wording from
        // placeText.
        QCOMPARE(HintBanner(placed).text(), Platform::placeText(placed));
        // Two lines at least: the line break shows.
        QVERIFY(banner->label()->height() >= 2 * QFontMetrics(banner->label()->font()).height());
        Snapshot::save(w, QStringLiteral("hint_banner"));
        // The text is laid out once per width and kept: a new text or font
        // gives new heights, and the banner grows to show them whole.
        const int width = banner->label()->width();
        const int twoLines = banner->label()->heightForWidth(width);
        const int bannerHeight = banner->heightForWidth(banner->width());
        // A second layout at the same width must give the same height.
        QCOMPARE(banner->label()->heightForWidth(width), twoLines);
        banner->setText(text + QStringLiteral("\n第三行\n第四行"));
        QVERIFY(banner->label()->heightForWidth(width) > twoLines);
        QVERIFY(banner->heightForWidth(banner->width()) > bannerHeight);
        banner->label()->setFont(ThemeFont::system(20));
        // A 20 px font must more than double the two-line height at this width.
        QVERIFY(banner->label()->heightForWidth(width) > twoLines * 2);
        w->close();
    }

    void statCard()
    {
        // Three cards share a 560 px row with stretch 1 each and 12 px gaps.
        auto* row = new QWidget();
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* count = new StatCard(QStringLiteral("找到文件"), QStringLiteral("12 个"));
        auto* total = new StatCard(QStringLiteral("总占用"), QStringLiteral("1.25 GB"));
        auto* elapsed = new StatCard(QStringLiteral("扫描耗时"), QStringLiteral("—"));
        for (StatCard* card : {count, total, elapsed})
            layout->addWidget(card, 1);
        QWidget* w = Snapshot::host(row, 560);
        auto* shortValue = count->findChild<ShrinkLabel*>();
        auto* longValue = elapsed->findChild<ShrinkLabel*>();
        // Tiles share the row while every value fits.
        QVERIFY(qAbs(count->width() - elapsed->width()) <= 2);
        // A value that fits keeps the full 20 px size and shows its whole text.
        QCOMPARE(shortValue->fittedFont().pixelSize(), 20);
        QCOMPARE(shortValue->shownText(), QStringLiteral("12 个"));

        // A value wider than its share shrinks, down to 70 %, and takes the
        // room it needs then from its neighbours: it shows whole.
        const QString time = QStringLiteral("12.3 秒（3 个目录无权限）");
        elapsed->setValue(time);
        // Waits for the re-layout caused by the longer value before anything is measured.
        QVERIFY(SweepTest::settleLayout(w));
        // The row must not widen: the longer card takes its room from its neighbours instead.
        QCOMPARE(w->width(), 560);
        QVERIFY2(elapsed->width() > count->width(), qPrintable(QStringLiteral("%1 vs %2").arg(elapsed->width()).arg(count->width())));
        QVERIFY(longValue->fittedFont().pixelSize() < 20);
        // 14 px is the floor, 70 % of 20.
        QVERIFY(longValue->fittedFont().pixelSize() >= 14);
        QCOMPARE(longValue->shownText(), time);
        QCOMPARE(shortValue->shownText(), QStringLiteral("12 个"));
        // The title never shrinks.
        QCOMPARE(elapsed->findChild<QLabel*>()->font().pixelSize(), 12);
        Snapshot::save(w, QStringLiteral("stat_cards"));
        w->close();

        // A tile set narrower than its value at 70 %: shrunk to 70 % and
        // then cut off.
        QWidget holder;
        auto* narrow = new StatCard(QStringLiteral("扫描耗时"), time, &holder);
        // This card is placed by hand at 150 px, outside any layout, so it has no neighbours to
        // borrow room from.
        narrow->setGeometry(0, 0, 150, narrow->sizeHint().height());
        holder.resize(200, 100);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QVERIFY(SweepTest::settleLayout(&holder));
        auto* cut = narrow->findChild<ShrinkLabel*>();
        QCOMPARE(cut->fittedFont().pixelSize(), 14);
        // Once shrinking reaches the floor, the text is cut and ends with an ellipsis (U+2026).
        QVERIFY(cut->shownText().endsWith(QChar(0x2026)));
    }

    void cardStyle()
    {
        auto* plain = new QuenlaCard();
        // A default card has radius 14, the same as ThemeRadius::card, and no accent line.
        QCOMPARE(plain->radius(), 14);
        QVERIFY(!plain->accentTopLine());
        auto* accent = new QuenlaCard(true, 8);
        accent->setFixedHeight(60);
        QWidget* w = Snapshot::host(accent, 300);
        const QImage image = accent->grab().toImage();
        // The strip: orange-yellow at the leading end, deeper orange at the
        // trailing end, 2 px high; white below it.
        const QColor left = image.pixelColor(12, 0), right = image.pixelColor(image.width() - 13, 0);
        // The leading end must have clearly more green than the trailing end, which is how the two
        // oranges differ here.
        QVERIFY2(left.green() > right.green() + 40, qPrintable(left.name() + QStringLiteral(" ") + right.name()));
        QVERIFY(left.red() > 240 && right.red() > 240);
        // At 5 px down, below the 2 px strip, the card is plain white.
        QCOMPARE(image.pixelColor(image.width() / 2, 5).rgb(), QColor(Qt::white).rgb());
        // Rounded corner: the very corner pixel is not painted.
        QImage own(accent->size(), QImage::Format_ARGB32_Premultiplied);
        own.fill(Qt::transparent);
        // Rendering with DrawChildren only, and no window background, leaves unpainted pixels
        // transparent, so the rounded corner shows up in alpha.
        accent->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY(own.pixelColor(0, own.height() - 1).alpha() < 80);
        QVERIFY(own.pixelColor(own.width() / 2, own.height() / 2).alpha() == 255);
        Snapshot::save(w, QStringLiteral("card_accent"));
        w->close();
        // plain was never given a parent or a host, so it is deleted here.
        delete plain;
    }

    void tccBannerCallsOnlyItsAction()
    {
        int opened = 0, retried = 0;
        auto* banner = new TCCBanner(TCCBanner::AccessPlace::home, QStringLiteral("有 3 个目录无法读取，结果可能不完整。"),
                                     [&] { ++opened; }, [&] { ++retried; });
        QWidget* w = Snapshot::host(banner, 560);
        // When the platform lists the folders of a place, the banner reports them and hides the
        // settings button.
        const bool namesFolders = Platform::PlaceTexts::foldersOf(TCCBanner::AccessPlace::home).has_value();
        QCOMPARE(banner->openSettingsButton()->text(), QStringLiteral("打开系统设置"));
        QCOMPARE(banner->retryButton()->text(), QStringLiteral("授权后重新扫描"));
        // Where no settings pane grants access the button is not offered,
        // and even a click that reaches it opens nothing.
        QCOMPARE(banner->openSettingsButton()->isVisibleTo(banner), !namesFolders);
        // QTest delivers the click even to a hidden button, and the banner must still not call its
        // open action.
        QTest::mouseClick(banner->openSettingsButton(), Qt::LeftButton);
        QCOMPARE(opened, namesFolders ? 0 : 1);
        QCOMPARE(retried, 0);
        QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
        QCOMPARE(opened, namesFolders ? 0 : 1);
        QCOMPARE(retried, 1);
        // The first label shows the title in the platform's wording.
        QVERIFY(shownPlainText(banner->findChildren<QLabel*>().first())
                    .contains(Platform::placeText(QStringLiteral("需要磁盘访问授权"))));
        Snapshot::save(w, QStringLiteral("tcc_banner"));
        w->close();
    }

    void tccBannerDefaultOpensFullDiskAccess()
    {
        Platform::RecordingDesktopServices recorder;
        // The recorder catches what the banner opens. The instance is reset to null on every path
        // out, because the recorder lives on this function's stack.
        Platform::DesktopServices::setInstance(&recorder);
        int retried = 0;
        TCCBanner banner(TCCBanner::AccessPlace::home, QStringLiteral("无法读取"), [&] { ++retried; });
        if (Platform::PlaceTexts::foldersOf(TCCBanner::AccessPlace::home)) {
            Platform::DesktopServices::setInstance(nullptr);
            QSKIP("no settings pane grants folder access on this system");
        }
        // Without an explicit open action, the banner opens the settings link through openUrl
        // exactly once.
        QTest::mouseClick(banner.openSettingsButton(), Qt::LeftButton);
        Platform::DesktopServices::setInstance(nullptr);
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls.first().kind, QStringLiteral("openUrl"));
        QCOMPARE(recorder.calls.first().value, TCCService::settingsLink);
        QCOMPARE(retried, 0);
    }

    // Where a folder's own permissions decide, the banner says which of
    // the folders of its screen's place cannot be read and why, read afresh
    // each time it is shown; a FIFO in a folder's place does not hang it.
    void tccBannerNamesWhatCannotBeRead()
    {
        if (!Platform::PlaceTexts::foldersOf(TCCBanner::AccessPlace::home))
            QSKIP("the banner opens the system's settings here");
        FixtureHome home;
        QVERIFY(home.isValid());
        // A fresh fixture home gets a readable .cache folder.
        const QString caches = home.makeDir(QStringLiteral(".cache"));
        const QString cacheText = QStringLiteral("无法读取缓存目录，请检查磁盘访问权限。");

        auto* cacheBanner = new TCCBanner(TCCBanner::AccessPlace::caches, cacheText, [] {});
        QWidget* w = Snapshot::host(cacheBanner, 560);
        QLabel* reasons = cacheBanner->findChild<QLabel*>(QStringLiteral("unreadableFolders"));
        QVERIFY(reasons);
        // While everything is readable, the banner lists nothing, the reasons label and the
        // settings button are hidden, and retry is offered.
        QVERIFY(cacheBanner->unreadableLines().isEmpty());
        QVERIFY(!reasons->isVisible());
        QVERIFY(!cacheBanner->openSettingsButton()->isVisible());
        QVERIFY(cacheBanner->retryButton()->isVisible());

        // A pipe in the folder's place: named, and nothing waits for it.
        QVERIFY(QDir(caches).removeRecursively());
        // The folder is replaced by a FIFO at the same path. Opening a FIFO for reading could
        // block, which is why the banner must not wait on it.
        QCOMPARE(::mkfifo(QFile::encodeName(caches).constData(), 0600), 0);
        // Hiding and showing the banner makes it read the folders afresh.
        cacheBanner->hide();
        cacheBanner->show();
        // Looked at on a worker, the GUI thread going on meanwhile.
        QVERIFY(cacheBanner->refreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!cacheBanner->refreshing(), SweepTest::patience);
        const QString notFolder = QStringLiteral("无法读取：~/.cache（路径中有一项不是文件夹）");
        QCOMPARE(cacheBanner->unreadableLines(), QStringList{notFolder});
        QVERIFY(reasons->isVisible());
        QCOMPARE(reasons->text(), notFolder);
        // The host is resized to its height for this width when it reports one, and to its size
        // hint otherwise.
        w->resize(560, w->heightForWidth(560) > 0 ? w->heightForWidth(560) : w->sizeHint().height());
        QVERIFY(SweepTest::settleLayout(w));
        Snapshot::save(w, QStringLiteral("tcc_banner_unreadable"));
        w->close();
        // Removes the FIFO, so that .cache can be created again as a folder below.
        QVERIFY(QFile::remove(caches));

        // A missing Downloads folder is empty, not unreadable.
        TCCBanner downloads(TCCBanner::AccessPlace::downloads, QStringLiteral("无法读取下载目录，请检查磁盘访问权限。"), [] {});
        // refreshUnreadable fills the lines before it returns, since they are read on the next
        // line without waiting.
        downloads.refreshUnreadable();
        QVERIFY(downloads.unreadableLines().isEmpty());

        // A folder without permissions, and a home without them: home is
        // named by its full path, for every banner whose folder lies in it.
        // (Run as the administrator, this thread sets aside its right to
        // read past permissions meanwhile.)
        const ReadPastPermissions asUser(false);
        if (!asUser.bound())
            QSKIP("permissions cannot bind this thread");
        home.makeDir(QStringLiteral(".cache"));
        // The mode is restored to 0700 right after the read and before the check, so a failing
        // compare still leaves the fixture removable.
        QCOMPARE(::chmod(QFile::encodeName(caches).constData(), 0), 0);
        TCCBanner closed(TCCBanner::AccessPlace::caches, cacheText, [] {});
        closed.refreshUnreadable();
        QCOMPARE(::chmod(QFile::encodeName(caches).constData(), 0700), 0);
        QCOMPARE(closed.unreadableLines(), QStringList{QStringLiteral("无法读取：~/.cache（没有权限）")});

        const QString homeText = Platform::placeText(
            QStringLiteral("需要「完全磁盘访问」授权才能扫描主目录。请在系统设置中勾选本应用，然后点击「授权后重新扫描」。"));
        // With home closed nothing inside it can be reached, so both the home banner and the
        // caches banner name home by its full path instead of ~.
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0), 0);
        TCCBanner homeBanner(TCCBanner::AccessPlace::home, homeText, [] {});
        homeBanner.refreshUnreadable();
        TCCBanner cachesBanner(TCCBanner::AccessPlace::caches, cacheText, [] {});
        cachesBanner.refreshUnreadable();
        QCOMPARE(::chmod(QFile::encodeName(home.path()).constData(), 0700), 0);
        const QString homeLine = QStringLiteral("无法读取：") + home.path() + QStringLiteral("（没有权限）");
        QCOMPARE(homeBanner.unreadableLines(), QStringList{homeLine});
        QCOMPARE(cachesBanner.unreadableLines(), QStringList{homeLine});
    }

    void emptyAndLoading()
    {
        auto* box = new QWidget();
        auto* layout = new QHBoxLayout(box);
        // One view has text, one has none, and there is a loading view, so the ring can be seen
        // both with and without text.
        auto* empty = new EmptyStateView(QString(), QStringLiteral("未发现大文件"));
        auto* emptyNoText = new EmptyStateView(QString());
        auto* loading = new LoadingView(QStringLiteral("正在扫描主目录…"));
        layout->addWidget(empty);
        layout->addWidget(emptyNoText);
        layout->addWidget(loading);
        QWidget* w = Snapshot::host(box, 720, 260);
        QCOMPARE(empty->text(), QStringLiteral("未发现大文件"));
        auto* spinner = loading->findChild<Spinner*>();
        // The spinner runs while it is shown and stops once it is hidden.
        QVERIFY(spinner->isSpinning());
        // The ring shows even without text, centred.
        const QImage image = emptyNoText->grab().toImage();
        // With a wide tolerance of 60, the strong line colour must cover more than 0.05 % of the
        // image.
        QVERIFY(shareOf(image, ThemeColors::lineStrong(), 60) > 0.0005);
        Snapshot::save(w, QStringLiteral("empty_and_loading"));
        loading->hide();
        QVERIFY(!spinner->isSpinning());
        w->close();
    }
};

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"
