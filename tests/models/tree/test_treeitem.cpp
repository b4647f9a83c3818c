#include "tree/treeitem.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <memory>

using namespace Ostrel::Models;

namespace {

// A node with nothing to load: the tree's own list is all there is.
class Node : public TreeItem
{
public:
    Node(TreeItem *parent, const QString &name) : TreeItem(parent, RootItem, name) {}
    bool hasUnloadedChildren() override { return false; }
    void loadChildren() override {}
};

QStringList namesOf(const TreeItem &item)
{
    QStringList names;
    for (TreeItem *child : item.children())
        names.append(child->displayName());
    return names;
}

// A top item with the children a, b, c and d.
std::unique_ptr<Node> fourChildren()
{
    auto top = std::make_unique<Node>(nullptr, QStringLiteral("top"));
    for (const char *name : {"a", "b", "c", "d"})
        top->appendChild(new Node(top.get(), QLatin1String(name)));
    return top;
}

} // namespace

TEST(TreeItem, RemoveChildrenTakesOnlyARangeThatLiesInTheList)
{
    // Four children: an empty range at either end lies in the list and takes nothing.
    const struct
    {
        int position;
        int count;
        bool taken;
    } cases[] = {
        {-1, 1, false}, {0, -1, false}, {3, 2, false}, {4, 1, false},
        {0, 5, false},  {0, 0, true},   {4, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << ", " << c.count);
        std::unique_ptr<Node> top = fourChildren();
        QSignalSpy removing(top.get(), &TreeItem::childrenAboutToBeRemoved);
        EXPECT_EQ(top->removeChildren(c.position, c.count), c.taken);
        EXPECT_EQ(namesOf(*top), QStringList({"a", "b", "c", "d"}));
        EXPECT_EQ(removing.count(), 0);
    }
}

// removeChildren destroys what it takes; removeChildAt leaves its child to the parent, which
// destroys it only with itself.
TEST(TreeItem, RemoveChildrenDestroysItsRangeWhereRemoveChildAtKeepsTheChildAlive)
{
    std::unique_ptr<Node> top = fourChildren();
    QList<QPointer<TreeItem>> children;
    for (TreeItem *child : top->children())
        children.append(child);
    QSignalSpy removing(top.get(), &TreeItem::childrenAboutToBeRemoved);
    QSignalSpy removed(top.get(), &TreeItem::childrenRemoved);

    EXPECT_TRUE(top->removeChildren(1, 2));
    EXPECT_TRUE(children.at(1).isNull());
    EXPECT_TRUE(children.at(2).isNull());
    EXPECT_EQ(namesOf(*top), QStringList({"a", "d"}));
    ASSERT_EQ(removing.count(), 1);
    EXPECT_EQ(removing.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removing.at(0).at(2).toInt(), 2);
    EXPECT_EQ(removed.count(), 1);

    top->removeChildAt(0);
    ASSERT_FALSE(children.at(0).isNull());
    EXPECT_EQ(children.at(0)->parentItem(), top.get());
    EXPECT_EQ(children.at(0)->row(), -1);
    EXPECT_EQ(namesOf(*top), QStringList({"d"}));

    top.reset();
    EXPECT_TRUE(children.at(0).isNull());
    EXPECT_TRUE(children.at(3).isNull());
}
