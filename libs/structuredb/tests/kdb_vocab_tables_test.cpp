/*
 * Checks the data tables of a KDBStructure and the KDBListAccess helpers for its probes, circuit
 * elements and material columns. Tables are reached by position, and their columns carry quantity
 * ids that the structure can turn into names.
 */
#include <structuredb/tests/kdb_vocab_fixture.h>

#include <structuredb/kdb_listaccess.h>

#include <gtest/gtest.h>

TEST(DataTables, TablesRowsAndColumns)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    EXPECT_EQ(s.idsAreCurrent, 1);
    EXPECT_EQ(s.tableCount(), 0);
    KDBDataTable* t = s.addTable(3);
    t->columnIds[0] = 1000000;
    t->columnIds[1] = 1004000;
    t->columnIds[2] = 1004001;
    EXPECT_EQ(t->columnOf(1004001), 2);
    EXPECT_EQ(t->columnOf(1004002), -1);
    EXPECT_EQ(t->owner, &s);

    double* first = t->addRow();
    first[0] = 1.0;
    first[1] = 2.0;
    first[2] = 3.0;
    // Enough rows follow to make the storage grow, while the pointer to the first one must stay
    // usable.
    for (int i = 0; i < 250; ++i) {
        double* r = t->addRow();
        r[0] = r[1] = r[2] = i;
    }
    EXPECT_EQ(first, t->rows[0]); // earlier rows never move
    EXPECT_EQ(s.rowCount(0), 251);
    EXPECT_EQ(s.columnCount(0), 3);
    EXPECT_EQ(s.value(0, 2, 0), 3.0);
    // The row filled before the loop shifts the values by one, so row 250 holds 249.
    EXPECT_EQ(s.value(0, 1, 250), 249.0);
    EXPECT_EQ(s.table(0), t);
    EXPECT_EQ(kdbText(s.quantityName(s.table(0)->columnId(1))), "Current #01");

    s.addTable(1);
    // Positions outside the list are ignored. Removing table 0 afterwards moves the one-column
    // table to its place.
    s.removeTable(-1);
    s.removeTable(2);
    EXPECT_EQ(s.tableCount(), 2);
    s.removeTable(0);
    EXPECT_EQ(s.tableCount(), 1);
    EXPECT_EQ(s.columnCount(0), 1);
    s.removeAllTables();
    EXPECT_EQ(s.tableCount(), 0);
    // The structure parameters and node columns keep their own names.
    EXPECT_EQ(s.value(18), 1.0);
}

TEST(ListAccess, ProbesAndCircuitElements)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    // probe creates a missing entry and returns the same one from then on, whereas findProbe only
    // looks and gives null.
    KDBProbe* p = KDBListAccess::probe(s, 4);
    EXPECT_EQ(kdbText(p->name), "#5");
    EXPECT_EQ(KDBListAccess::probe(s, 4), p);
    EXPECT_EQ(s.probes.count(), 1);
    EXPECT_EQ(KDBListAccess::findProbe(s, 3), nullptr);

    char text[] = "R1 a b";
    EXPECT_EQ(KDBListAccess::addCircuitElement(s, text), 0);
    EXPECT_EQ(KDBListAccess::addCircuitElement(s, "C2"), 1);
    EXPECT_EQ(KDBListAccess::addCircuitElement(s, "L3"), 2);
    // The list must hold its own copy of the text, so changing the caller's buffer has no effect.
    text[0] = 'X';
    EXPECT_STREQ(s.elements[0], "R1 a b");
}

TEST(ListAccess, MaterialNameColumn)
{
    KDBVocabFixture f;
    KDBStructure& s = *f.s;
    EXPECT_EQ(KDBListAccess::materialNameColumn(s), -1);
    // The name column is the one with id 20; of the two here the first, at position 1, counts.
    s.materialFormat.append(3);
    s.materialFormat.append(20);
    s.materialFormat.append(20);
    EXPECT_EQ(KDBListAccess::materialNameColumn(s), 1);

    KDBMaterials record;
    record.items.append(new KorFileItem(kdbIntItem(7)));
    record.items.append(new KorFileItem("Oxide"));
    EXPECT_EQ(kdbText(KDBListAccess::itemText(record, 1)), "Oxide");
    EXPECT_EQ(kdbText(KDBListAccess::itemText(record, 0)), "7");
    // Positions outside the record, such as the -1 for a missing name column, give an empty
    // handle.
    EXPECT_TRUE(KDBListAccess::itemText(record, -1).isEmptyHandle());
    EXPECT_TRUE(KDBListAccess::itemText(record, 5).isEmptyHandle());
}
