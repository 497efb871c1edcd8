// The IPCM core alone: queue order, reference counting, routing, the pool, matching, flush.
#include <vector>

#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/klib/io.h"
#include "platform/klib/sched.h"

namespace corehub_test {
namespace {

// A send-queue handler that keeps each message in flight until released.
struct Holder {
    ipcm_handler handler;
    msgq* queue;
    std::vector<ipcm_payload> seen;  // in dispatch order
    bool keep = true;
};

// Records a copy of the payload, so the tests can look at it after the message is gone. Returning
// 1 keeps the message in flight until msgq_release(); returning 0 finishes it, and the queue goes
// on to the next.
int hold(ipcm_msg* message, void* arg) {
    auto* h = static_cast<Holder*>(arg);
    ipcm_payload p;
    ipcm_payload_read(message->payload, &p);
    h->seen.push_back(p);
    return h->keep ? 1 : 0;
}

class Core : public Machine {
protected:
    Core() : Machine(false) {}
    void SetUp() override {
        Machine::SetUp();
        for (int q = 0; q < 2; ++q) {
            holders[q].handler.func = hold;
            // The handler gets its own Holder back through arg. The holders are members of the
            // fixture, so the address stays valid until TearDown() unregisters it.
            holders[q].handler.arg = &holders[q];
            holders[q].queue = &ipcm_sendq[q];
            ipcm_msgq_register_handler(&holders[q].handler, &ipcm_sendq[q]);
        }
    }
    void TearDown() override {
        for (auto& h : holders) {
            // Must be cleared before the release: otherwise each pending message that moves up
            // would be held in flight again.
            h.keep = false;
            while (!list_empty(&h.queue->active)) msgq_release(h.queue);
            ipcm_msgq_unregister_handler(&h.handler, h.queue);
        }
        Machine::TearDown();
    }
    // Counts only messages that wait; the one in flight is on the active list. The walk takes no
    // lock, so nothing else may change the queue meanwhile.
    static size_t pending(msgq* q) {
        size_t n = 0;
        list_head* pos;
        list_for_each(pos, &q->pending) n++;
        return n;
    }
    Holder holders[2];
};

TEST_F(Core, LowerPriorityLeavesFirstAndEqualPrioritiesInArrivalOrder) {
    ipcm_addr to{0, 1, 0};
    // The queue is idle, so this message goes out at once despite its priority of 9. While it is
    // held, the later ones have to line up by priority.
    ASSERT_EQ(ipcm_send(&to, "a", 1, 9), 0);  // in flight
    to.id = 5;
    ASSERT_EQ(ipcm_send(&to, "x", 1, 5), 0);
    to.id = 3;
    ASSERT_EQ(ipcm_send(&to, "y", 1, 3), 0);
    to.id = 33;
    ASSERT_EQ(ipcm_send(&to, "z", 1, 3), 0);
    ASSERT_EQ(holders[0].seen.size(), 1u);
    // Each release ends the message in flight and sends off the next: first 3 and 33, which share
    // priority 3 and keep their arrival order, then 5.
    for (int i = 0; i < 3; ++i) msgq_release(&ipcm_sendq[0]);
    std::vector<uint32_t> ids;
    std::vector<uint16_t> prios;
    for (const auto& p : holders[0].seen) {
        ids.push_back(p.id);
        prios.push_back(p.priority);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 3, 33, 5}));
    EXPECT_EQ(prios, (std::vector<uint16_t>{9, 3, 3, 5}));
}

TEST_F(Core, SendChecksSizeAndRouteAndPicksTheRoutesQueue) {
    // Nothing may stay in flight here, or the next row's message would only be queued and its
    // handler not called.
    holders[0].keep = holders[1].keep = false;
    uint8_t data[21] = {1, 2, 3};
    struct Case {
        ipcm_addr to;
        size_t length;
        int result;
        int queue;  // -1: none
    } cases[] = {
        {{0, 1, 1}, 21, -EMSGSIZE, -1}, {{0, 1, 2}, 20, 0, 0},         {{0, 1, 3}, 0, 0, 0},
        {{0, 0, 4}, 1, -EHOSTUNREACH, -1}, {{1, 1, 5}, 1, -EHOSTUNREACH, -1}, {{4, 0, 6}, 1, -EHOSTUNREACH, -1},
        {{0, 4, 7}, 1, -EHOSTUNREACH, -1}, {{1, 0, 8}, 1, 0, 1},       {{0, 2, 9}, 1, 0, 0},
        {{0, 3, 10}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        holders[0].seen.clear();
        holders[1].seen.clear();
        EXPECT_EQ(ipcm_send(&c.to, data, c.length, 0), c.result) << c.to.id;
        // Both queues are checked for each row, so a message on the wrong queue or on two queues
        // fails, as does one that should have been refused.
        for (int q = 0; q < 2; ++q) {
            size_t expected = c.queue == q ? 1 : 0;
            ASSERT_EQ(holders[q].seen.size(), expected) << c.to.id;
            if (expected) {
                EXPECT_EQ(holders[q].seen[0].id, c.to.id);
                EXPECT_EQ(holders[q].seen[0].length, c.length);
                EXPECT_EQ(0, memcmp(holders[q].seen[0].data, data, c.length));
            }
        }
    }
    // The lookup tells a bad endpoint (-EINVAL) from a valid pair without a route (-1);
    // ipcm_send() turns both into -EHOSTUNREACH.
    EXPECT_EQ(ipcm_routing_lookup(4, 0), -EINVAL);
    EXPECT_EQ(ipcm_routing_lookup(0, 0), -1);
    EXPECT_EQ(ipcm_send_from_user(&cases[1].to, reinterpret_cast<void*>(8), 4, 0), -EFAULT);
}

TEST_F(Core, AFullPoolRefusesWithEnomemAndLeavesTheQueuesAsTheyWere) {
    ipcm_addr to{0, 1, 1};
    for (int i = 0; i < IPCM_POOL_BLOCKS; ++i) ASSERT_EQ(ipcm_send(&to, "b", 1, 0), 0) << i;
    // One message is in flight and still holds its block, so one fewer than the pool's size is
    // pending.
    EXPECT_EQ(pending(&ipcm_sendq[0]), size_t(IPCM_POOL_BLOCKS - 1));
    EXPECT_EQ(ipcm_send(&to, "c", 1, 0), -ENOMEM);
    EXPECT_EQ(pending(&ipcm_sendq[0]), size_t(IPCM_POOL_BLOCKS - 1));
    EXPECT_EQ(ipcm_msg_construct(0), nullptr);

    // With keep off, one release starts a chain: each handler call returns 0, which lets the next
    // pending message go.
    holders[0].keep = false;
    msgq_release(&ipcm_sendq[0]);  // the rest go through at once
    EXPECT_EQ(holders[0].seen.size(), size_t(IPCM_POOL_BLOCKS));
    EXPECT_EQ(pending(&ipcm_sendq[0]), 0u);
    // Every block came back: the whole pool can be taken again.
    std::vector<ipcm_msg*> all;
    for (int i = 0; i < IPCM_POOL_BLOCKS; ++i) {
        all.push_back(ipcm_msg_construct(0));
        ASSERT_NE(all.back(), nullptr);
    }
    for (ipcm_msg* m : all) ipcm_msg_destruct(m);
}

struct Got {
    std::vector<uint32_t> lengths;
};

// Notes only the length. The rows of the test below use 3, 4, 5 and 6, so a length tells which
// message was delivered.
void got(ipcm_request_rec*, const void*, u32 length, void* arg) { static_cast<Got*>(arg)->lengths.push_back(length); }

TEST_F(Core, ARequestGetsOnlyMessagesOfItsIdFromItsPeerToItsEndpoint) {
    Got a, b;
    ipcm_addr match{0, 1, 7};
    ipcm_request_rec* ra = ipcm_request(&match, got, &a);
    ipcm_request_rec* rb = ipcm_request(&match, got, &b);
    ASSERT_NE(ra, nullptr);
    // src and dst are bit masks, one bit per endpoint. The first row fits the request (peer 1,
    // local 0, id 7); the others differ from it in just the id, the source or the destination.
    struct Case {
        u32 src, dst, id, length;
    } cases[] = {{1u << 1, 1u << 0, 7, 3}, {1u << 1, 1u << 0, 8, 4}, {1u << 2, 1u << 0, 7, 5}, {1u << 1, 1u << 3, 7, 6}};
    for (const Case& c : cases) {
        ipcm_msg* m = ipcm_msg_construct(0);
        ASSERT_NE(m, nullptr);
        m->src = c.src;
        m->dst = c.dst;
        ipcm_payload p{};
        p.id = c.id;
        p.length = static_cast<u8>(c.length);
        memcpy_toio(m->payload, &p, sizeof p);
        ipcm_msgq_add_tail(m, &ipcm_recvq);
    }
    EXPECT_EQ(a.lengths, (std::vector<uint32_t>{3}));
    EXPECT_EQ(b.lengths, (std::vector<uint32_t>{3}));  // each request its own call
    ipcm_free(ra);
    ipcm_free(rb);
    ipcm_addr bad{5, 1, 1};
    EXPECT_EQ(ipcm_request(&bad, got, &a), nullptr);
}

struct Flusher {
    std::atomic<int> result{1};
    std::atomic<int64_t> at{0};
    // Published by the thread itself, because only it can ask for its own task; the test needs it
    // to send the signal.
    std::atomic<task_struct*> task{nullptr};
};

TEST_F(Core, FlushWaitsForPendingMessagesOnlyAndASignalEndsIt) {
    EXPECT_EQ(msgq_flush(&ipcm_sendq[0]), 0);
    ipcm_addr to{0, 1, 1};
    ASSERT_EQ(ipcm_send(&to, "a", 1, 0), 0);
    EXPECT_EQ(ipcm_flush_all(), 0);  // in flight only
    ASSERT_EQ(ipcm_send(&to, "b", 1, 0), 0);

    // The signal round has to come first: it leaves "b" pending, so the second flush still has
    // something to wait for. The release empties the pending list and would end the test's supply.
    for (bool signal : {true, false}) {
        Flusher f;
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
            auto* f = static_cast<Flusher*>(p);
            f->task = get_current();
            f->result = ipcm_flush_all();
            f->at = sys::monotonic_ns();
            return nullptr;
        }, &f), 0);
        // Gives the thread time to publish its task and block in the flush. The result still being
        // 1 afterwards shows that it is waiting.
        sys::sleep_ns(20 * kMs);
        EXPECT_EQ(f.result.load(), 1);
        int64_t when = sys::monotonic_ns();
        if (signal) {
            klib::send_signal(f.task.load());
        } else {
            msgq_release(&ipcm_sendq[0]);  // "a" ends, "b" goes in flight: nothing pending
        }
        sys::thread_join(h);
        EXPECT_EQ(f.result.load(), signal ? -ERESTARTSYS : 0);
        EXPECT_EQ(f.at.load(), when);
    }
}

TEST_F(Core, ReleaseWithNothingInFlightWarnsAndChangesNothing) {
    msgq_release(&ipcm_sendq[5]);
    EXPECT_TRUE(printk_has("WARNING: at"));
    // The count must stay at 0 and not drop to -1, which would upset the accounting of later
    // messages.
    EXPECT_EQ(atomic_read(&ipcm_sendq[5].count), 0);
}

}  // namespace
}  // namespace corehub_test
