#include "generated/l10n.h"
#include "model/data/resource_data.h"

#include <QTest>

using namespace tessivane;

class ResourceDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { S::load(intl::Locale("zh", QStringLiteral("Hans"))); }

    void tableCellSourcesLeaveOutElementValues()
    {
        QCOMPARE(ResourceData::dataSourceTypeList(true).size(), 3);
        const auto all = ResourceData::dataSourceTypeList(false);
        QCOMPARE(all.size(), 4);
        QVERIFY(all.last().type == zuno::editor::TextDataSourceType::ElementValue);
    }

    void noneRowFollowsTheLanguage()
    {
        S::load(intl::Locale("zh", QStringLiteral("Hans")));
        const auto zh = ResourceData::dateFormatList();
        QCOMPARE(zh.size(), 18);
        QCOMPARE(zh.last().format, S::current().time_none());
        S::load(intl::Locale("en"));
        const auto en = ResourceData::timeFormatList();
        QCOMPARE(en.size(), 6);
        QCOMPARE(en.last().name, QStringLiteral("none"));
        QCOMPARE(en.last().format, QStringLiteral("none"));
        QCOMPARE(en.first().format, QStringLiteral("HH:mm:ss"));
    }

    void sharedListsAreMadeOnce()
    {
        QCOMPARE(&ResourceData::barCodeTypeList(), &ResourceData::barCodeTypeList());
        QCOMPARE(ResourceData::barCodeTypeList().size(), 27);
        // Row number and symbology index coincide.
        for (int i = 0; i < 27; ++i) {
            QCOMPARE(static_cast<int>(ResourceData::barCodeTypeList()[i].barCodeType), i);
        }
        QCOMPARE(ResourceData::barCodeTypeList()[26].name, QStringLiteral("TELEPEN"));
        QCOMPARE(ResourceData::errorLevelList()[2].name, QStringLiteral("Medium High"));
        QCOMPARE(ResourceData::alignList()[3].selectedIcon, QStringLiteral("align_tile_sel.svg"));
    }

    void toolbarRowsInTheirOrder()
    {
        const auto operate = ResourceData::editorOperateList();
        QCOMPARE(operate.size(), 15);
        QVERIFY(operate[4].operateType == EditorOperateType::VerticalCenterAlign);
        QCOMPARE(operate[4].name, S::current().editor_align_middle());
        QVERIFY(operate[11].operateType == EditorOperateType::LayerUp);
        QVERIFY(operate[12].operateType == EditorOperateType::LayerBottom);
        QCOMPARE(operate[14].icon, QStringLiteral("edit_delete_nor.svg"));
        const auto table = ResourceData::tableOperateList();
        QCOMPARE(table[1].normalIcon, QStringLiteral("table_add_row_nor.svg"));
        QVERIFY(table[5].operateType == TableOperateType::Merge);
    }

    void printRows()
    {
        const auto paper = ResourceData::getPrintPaperTypeList();
        QVERIFY(paper[0].paperType == PaperType::LabelType);
        QVERIFY(paper[1].paperType == PaperType::ContinuousType);
        QCOMPARE(ResourceData::getPrintDirectionList()[3].name, QStringLiteral("270°"));
    }

    void specifiedTimeIsTheMomentTheListIsBuilt()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const auto rows = ResourceData::dateTimeTypeList();
        QVERIFY(rows[0].dateTimeType.isSystem());
        QVERIFY(rows[1].dateTimeType.isAppointed());
        QVERIFY(rows[1].dateTimeType.dateTime >= before.addMSecs(-1));
        QVERIFY(rows[1].dateTimeType.dateTime <= QDateTime::currentDateTime());
        QVERIFY(ResourceData::lineTypeList()[1].lineType == zuno::editor::LineType::dashed(5, 5));
    }
};

QTEST_MAIN(ResourceDataTest)
#include "tst_resource_data.moc"
