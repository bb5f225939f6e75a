// Free lists reuse blocks, refill by their number and free only what they hold.
#include "foundation/base/FreeList.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Exercises a free list with raw blocks, then through new and delete of a pooled type, then from
// four threads at once. Only the pooled test constructs Items; the others handle bare storage.
struct Item : CPooled<Item, 5> {
    explicit Item(int v) : value(v) {}
    int value;
    char payload[100];
};

}  // namespace

TEST(FreeList, GivenBlockIsTakenAgain)
{
    CFreeList<Item> list(5);
    void* first = list.Take();
    EXPECT_EQ(list.FreeCount(), 4u);  // one refill of five, one taken
    list.Give(first);
    // Four other blocks are free too, so equality means the block given last is taken first.
    EXPECT_EQ(list.Take(), first);
    list.Give(first);
}

TEST(FreeList, RefillsWhenEmptyAndFreeAllEmptiesIt)
{
    CFreeList<Item> list(1);
    std::vector<void*> taken;
    for (int i = 0; i < 3; ++i)
        taken.push_back(list.Take());
    // The set drops duplicates: three entries mean no block was handed out twice while still
    // taken.
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), 3u);
    EXPECT_EQ(list.FreeCount(), 0u);
    for (void* block : taken)
        list.Give(block);
    EXPECT_EQ(list.FreeCount(), 3u);
    list.FreeAll();
    EXPECT_EQ(list.FreeCount(), 0u);
}

TEST(FreeList, PooledObjectsComeBackToTheirList)
{
    Item* a = new Item(7);
    delete a;
    Item* b = new Item(8);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->value, 8);
    delete b;
}

TEST(FreeList, ManyThreadsTakeAndGive)
{
    CFreeList<Item> list(5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i) {
                void* block = list.Take();
                static_cast<Item*>(block)->payload[0] = 1;
                list.Give(block);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // After the joins every block is back, so this counts all the list made: 4 threads times a
    // refill of 5 gives 20.
    EXPECT_LE(list.FreeCount(), 20u);  // never more blocks than four takers can hold at once
}
