// The mall and bag tables as the scripts get them: sorted copies and script tables of their items.
#include "MallTables.h"

#include "foundation/util/FieldText.h"
#include "lobby/clients/PropTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the shop and bag tables into script data in two separate steps: one copies a table into a
// vector sorted by order, the other builds a script table from a single item. Both shop forms come
// from one builder, which gives the short or the long set of keys depending on whether it gets an
// amount. The results are copies, so later changes to the tables do not reach them.
ScriptValue Text(const char* field, size_t limit)
{
    return ScriptValue::Text(FieldText(field, limit));
}

ScriptValue Number(int32_t value)
{
    return ScriptValue::Number(value);
}

template <typename Item> std::vector<Item> SortedByOrder(const CPropTable<Item>& table)
{
    std::vector<Item> items;
    for (const auto& entry : table.Copy())
        items.push_back(entry.second);
    // std::sort is not stable: two items that both have order 3 may come out in either sequence.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
    return items;
}

}  // namespace

std::vector<PropInfo> SortedMallItems()
{
    return SortedByOrder(g_mallprop);
}

std::vector<BagProp> SortedBagItems()
{
    return SortedByOrder(g_mybag);
}

namespace {

// A shop item's table; with an amount, also the keys of the prop dialog's script (propamount, gain,
// extra, ext3), each at its place among the others.
ScriptValue ItemTable(const PropInfo& item, const int32_t* amount)
{
    ScriptValue table = ScriptValue::Table();
    table.Set("itemid", Number(item.itemid)).Set("propareaid", Number(item.propareaid));
    // The pointer decides, not the number: an amount of 0 still adds propamount, gain, extra and
    // ext3, while null leaves out all four.
    if (amount)
        table.Set("propamount", Number(*amount));
    table.Set("picid", Number(item.picid))
        .Set("order", Number(item.order))
        .Set("type", Number(item.type))
        .Set("name", Text(item.name, 51))
        .Set("desc", Text(item.desc, 281))
        .Set("price", Number(item.price))
        .Set("pricetype", Number(item.pricetype))
        .Set("discount", Number(item.discount))
        .Set("action", Number(item.action));
    if (amount)
        table.Set("gain", Text(item.gain, 81)).Set("extra", Text(item.extra, 81));
    table.Set("gaindesc", Text(item.gaindesc, 121))
        .Set("extradesc", Text(item.extradesc, 121))
        .Set("status", Number(item.status))
        .Set("stock", Number(item.stock))
        .Set("unpack", Number(item.unpack));
    if (amount)
        table.Set("ext3", Number(item.ext3));
    table.Set("tiptext", Text(item.tiptext, 121));
    return table;
}

}  // namespace

ScriptValue MallItemTable(const PropInfo& item)
{
    return ItemTable(item, nullptr);
}

ScriptValue PropDetailTable(const PropInfo& item, int32_t amount)
{
    // The address of the by-value parameter is good here because ItemTable reads it before
    // returning and keeps no pointer.
    return ItemTable(item, &amount);
}

ScriptValue BagItemTable(const BagProp& item)
{
    ScriptValue table = ScriptValue::Table();
    table.Set("propid", Number(item.propid))
        .Set("propareaid", Number(item.propareaid))
        .Set("action", Number(item.action))
        .Set("amount", Number(item.amount))
        .Set("deadline", Number(item.deadline));
    return table;
}
