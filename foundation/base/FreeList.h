// Typed free lists of fixed-size blocks that keep freed blocks for reuse.
#pragma once

#include "CritSec.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// Safe from any thread: takes the list's own lock only to link or unlink one block.
// Blocks fit one T; a free block carries the link to the next one in its first bytes.
// Take never fails: when the list is empty it allocates `refill` blocks and tries again.
template <typename T> class CFreeList {
public:
    explicit CFreeList(int refill) : m_refill(refill > 0 ? refill : 1) {}
    ~CFreeList() { FreeAll(); }
    CFreeList(const CFreeList&) = delete;
    CFreeList& operator=(const CFreeList&) = delete;

    void* Take()
    {
        for (;;) {
            {
                CAutoLock lock(m_lock);
                if (Node* node = m_head) {
                    m_head = node->next;
                    --m_count;
                    return node;
                }
            }
            for (int i = 0; i < m_refill; ++i) {
                if (void* block = ::operator new(kBlockSize, std::align_val_t(kAlign), std::nothrow))
                    Give(block);
            }
        }
    }

    void Give(void* block)
    {
        Node* node = static_cast<Node*>(block);
        CAutoLock lock(m_lock);
        node->next = m_head;
        m_head = node;
        ++m_count;
    }

    // Frees every block currently in the list; blocks in use come back later through Give.
    void FreeAll()
    {
        for (;;) {
            Node* node;
            {
                CAutoLock lock(m_lock);
                node = m_head;
                if (!node)
                    return;
                m_head = node->next;
                --m_count;
            }
            ::operator delete(node, std::align_val_t(kAlign));
        }
    }

    // Blocks waiting in the list.
    size_t FreeCount()
    {
        CAutoLock lock(m_lock);
        return m_count;
    }

private:
    struct Node {
        Node* next;
    };
    static constexpr size_t kAlign = alignof(T) > alignof(Node) ? alignof(T) : alignof(Node);
    static constexpr size_t kBlockSize = sizeof(T) > sizeof(Node) ? sizeof(T) : sizeof(Node);

    CCritSec m_lock;
    Node* m_head = nullptr;
    size_t m_count = 0;
    const int m_refill;
};

// Base of a class whose objects live in blocks of one process-wide free list: `new` takes a
// block, `delete` runs the destructor and gives the block back. The list is never destroyed,
// so objects may be deleted during static destruction.
template <typename T, int Refill> class CPooled {
public:
    static CFreeList<T>& FreeList()
    {
        static CFreeList<T>* list = new CFreeList<T>(Refill);
        return *list;
    }

    static void* operator new(size_t size)
    {
        if (size > sizeof(T))
            std::abort();  // a larger derived class cannot live in these blocks
        return FreeList().Take();
    }

    static void operator delete(void* block) { FreeList().Give(block); }
};
