#include <QTest>
class TstAppScreens : public QObject { Q_OBJECT };
QTEST_MAIN(TstAppScreens)
#include "tst_app_screens.moc"
