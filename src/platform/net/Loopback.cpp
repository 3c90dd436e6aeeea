/*
 * Carries frames between sessions of one process by writing straight into the receiver's inbox.
 * The shared Impl keeps an End for each session, with its port, connections and queue, and one
 * mutex guards them all. Connect pairs two ends, Send goes through Post, which applies loss, delay
 * and reordering, and Poll takes events from the caller's own inbox. Links and discoveries hold a
 * plain pointer to Impl, so the LoopbackNetwork must outlive them.
 */
#include "platform/net/Loopback.h"

#include "platform/net/Link.h"

#include <algorithm>
#include <map>

namespace platform::net {

namespace {
// Set while Idle serves other sessions, so that one of them idling in turn does not start serving
// again without end. It is kept per thread, so one thread's waiting does not block another's.
thread_local bool servingOthers = false;
}

class LoopbackLink;

struct LoopbackNetwork::Impl {
    struct Pending {
        LinkEvent event;
        // Polls still to pass before delivery; see LoopbackLink::Poll.
        int hold = 0;
    };
    struct End {
        LoopbackLink* link = nullptr;
        Session* session = nullptr;
        int listenPort = -1;
        // peer handle -> the other end and its handle for us
        std::map<int, std::pair<int, int>> peers;
        // Grows and is not reset by Close, so a handle from an ended connection is not given out
        // again.
        int nextHandle = 0;
        std::deque<Pending> inbox;
    };

    std::mutex mutex;
    LoopbackConditions conditions;
    uint32_t random = 1;
    std::map<int, End> ends;
    int nextEnd = 0;

    // A linear congruential step giving 0 to 32767. Seed 1 yields 16838 first, and the same seed
    // with the same sequence of calls repeats a run.
    uint32_t Next()
    {
        random = random * 1103515245u + 12345u;
        return (random >> 16) & 0x7fff;
    }

    // Puts a frame or an event in the inbox of one end; call with the lock held.
    void Post(int end, LinkEvent event)
    {
        auto it = ends.find(end);
        if (it == ends.end())
            return;
        Pending p { std::move(event), conditions.delayPolls };
        std::deque<Pending>& inbox = it->second.inbox;
        // Just unreliable frames suffer loss and reordering; connection events and guaranteed
        // frames pass untouched. With seed 1 the first draw is 16838 % 100 = 38, so a loss of 39
        // percent drops that frame and 38 percent keeps it.
        bool loose = p.event.kind == LinkEvent::Frame && !p.event.reliable;
        if (loose && conditions.lossPercent > 0 && static_cast<int>(Next() % 100) < conditions.lossPercent)
            return;
        if (loose && conditions.reorder) {
            // Overtakes up to three frames; guaranteed ones keep their order among themselves.
            size_t back = Next() % 4;
            size_t at = inbox.size();
            // Moves past frames of either sort but stops at a connection event, so a frame cannot
            // arrive before its Connected. With Connected, A, B queued and back at 3, the new
            // frame lands between Connected and A.
            while (back-- > 0 && at > 0 && inbox[at - 1].event.kind == LinkEvent::Frame)
                --at;
            inbox.insert(inbox.begin() + static_cast<long>(at), std::move(p));
            return;
        }
        inbox.push_back(std::move(p));
    }
};

class LoopbackLink : public Link {
public:
    LoopbackLink(LoopbackNetwork::Impl* n, int id)
        : net(n)
        , self(id)
    {
    }
    ~LoopbackLink() override
    {
        // Close takes the mutex itself and the mutex is not recursive, so it has to run before the
        // lock below.
        Close();
        std::lock_guard<std::mutex> lock(net->mutex);
        net->ends.erase(self);
    }

    bool Listen(uint16_t port) override
    {
        Close();
        std::lock_guard<std::mutex> lock(net->mutex);
        for (auto& [id, end] : net->ends) {
            if (end.listenPort == port)
                return false;
        }
        // An end that is not listening has -1 here, which no 16-bit port can equal. Two listeners
        // cannot share a port, since Connect finds a host by port alone.
        net->ends[self].listenPort = port;
        return true;
    }

    int Connect(const std::string&, uint16_t port) override
    {
        Close();
        std::lock_guard<std::mutex> lock(net->mutex);
        auto host
            = std::find_if(net->ends.begin(), net->ends.end(), [port](auto& e) { return e.second.listenPort == port; });
        LoopbackNetwork::Impl::End& me = net->ends[self];
        int mine = me.nextHandle++;
        // With no listener a handle is still returned, and the refusal follows as a Disconnected
        // event from Poll, as it would over a real network.
        if (host == net->ends.end()) {
            LinkEvent e;
            e.kind = LinkEvent::Disconnected;
            e.peer = mine;
            me.inbox.push_back({ std::move(e), 0 });
            return mine;
        }
        // Each end numbers its peers itself. If the host has had two peers before and this is our
        // first connection, ours is 0 and theirs is 2, and each map leads to the other's number.
        int theirs = host->second.nextHandle++;
        me.peers[mine] = { host->first, theirs };
        host->second.peers[theirs] = { self, mine };
        LinkEvent a;
        a.kind = LinkEvent::Connected;
        a.peer = theirs;
        net->Post(host->first, std::move(a));
        LinkEvent b;
        b.kind = LinkEvent::Connected;
        b.peer = mine;
        net->Post(self, std::move(b));
        return mine;
    }

    bool Send(int peer, const uint8_t* data, size_t size, bool reliable) override
    {
        if (size == 0 || size > kMaxFrameSize)
            return false;
        std::lock_guard<std::mutex> lock(net->mutex);
        auto& me = net->ends[self];
        auto it = me.peers.find(peer);
        if (it == me.peers.end())
            return false;
        LinkEvent e;
        e.kind = LinkEvent::Frame;
        // The receiver must see its own handle for this connection, not the sender's.
        e.peer = it->second.second;
        e.reliable = reliable;
        e.data.assign(data, data + size);
        net->Post(it->second.first, std::move(e));
        // True means the frame was accepted; Post may still have dropped it as lost.
        return true;
    }

    bool Poll(LinkEvent& out) override
    {
        std::lock_guard<std::mutex> lock(net->mutex);
        auto& inbox = net->ends[self].inbox;
        if (inbox.empty())
            return false;
        // While the front is held back, each call ages the whole inbox by one and delivers
        // nothing. With a delay of 2, two calls return false and the third delivers. Nothing ages
        // while the front is ready, so draining the inbox in a loop costs one count, not one per
        // frame.
        if (inbox.front().hold > 0) {
            for (auto& p : inbox)
                p.hold = p.hold > 0 ? p.hold - 1 : 0;
            return false;
        }
        out = std::move(inbox.front().event);
        inbox.pop_front();
        return true;
    }

    void Disconnect(int peer) override
    {
        std::lock_guard<std::mutex> lock(net->mutex);
        DisconnectLocked(peer);
    }

    void Idle() override
    {
        // The sessions are gathered under the lock but served after it is released, because their
        // links take the same mutex when they poll or send.
        std::vector<Session*> others;
        {
            std::lock_guard<std::mutex> lock(net->mutex);
            if (!net->conditions.serveOthersWhileWaiting || servingOthers)
                return;
            for (auto& [id, end] : net->ends) {
                if (id != self && end.session)
                    others.push_back(end.session);
            }
        }
        servingOthers = true;
        for (Session* s : others)
            s->Service();
        servingOthers = false;
    }

    void Close() override
    {
        std::lock_guard<std::mutex> lock(net->mutex);
        auto& me = net->ends[self];
        // Handles are copied first, since DisconnectLocked erases from the map being walked.
        std::vector<int> handles;
        for (auto& [handle, other] : me.peers)
            handles.push_back(handle);
        for (int h : handles)
            DisconnectLocked(h);
        me.listenPort = -1;
        // Frames not yet polled are lost. The End itself stays, so the link can listen or connect
        // again.
        me.inbox.clear();
    }

    // Ends one connection on both sides; call with the lock held. The other end is told through
    // its inbox, this end is not, and an unknown handle is ignored.
    void DisconnectLocked(int peer)
    {
        auto& me = net->ends[self];
        auto it = me.peers.find(peer);
        if (it == me.peers.end())
            return;
        auto [otherEnd, otherHandle] = it->second;
        me.peers.erase(it);
        auto other = net->ends.find(otherEnd);
        if (other != net->ends.end() && other->second.peers.erase(otherHandle)) {
            LinkEvent e;
            e.kind = LinkEvent::Disconnected;
            e.peer = otherHandle;
            // Guaranteed frames sent before the end still arrive first.
            other->second.inbox.push_back({ std::move(e), net->conditions.delayPolls });
        }
    }

private:
    LoopbackNetwork::Impl* net;
    int self;
};

namespace {

// Answers from the network's own table, with no datagrams: a session is listed once it listens,
// without Answer or Serve being needed.
class LoopbackDiscovery : public Discovery {
public:
    explicit LoopbackDiscovery(LoopbackNetwork::Impl* n)
        : net(n)
    {
    }
    bool Answer(uint16_t) override { return true; }
    void Serve(const SessionDesc&, uint16_t) override { }
    bool Ask(const std::string&, uint16_t) override
    {
        // GetDesc runs under this lock, so it must not call back into a link. The results are a
        // snapshot, and asking again adds to answers not yet polled.
        std::lock_guard<std::mutex> lock(net->mutex);
        for (auto& [id, end] : net->ends) {
            if (end.listenPort >= 0 && end.session)
                answers.push_back({ { "loopback", static_cast<uint16_t>(end.listenPort) }, end.session->GetDesc() });
        }
        return true;
    }
    bool Poll(FoundSession& found) override
    {
        if (answers.empty())
            return false;
        found = answers.front();
        answers.erase(answers.begin());
        return true;
    }

private:
    LoopbackNetwork::Impl* net;
    std::vector<FoundSession> answers;
};

} // namespace

LoopbackNetwork::LoopbackNetwork(LoopbackConditions conditions)
    : impl(std::make_unique<Impl>())
{
    SetConditions(conditions);
}

LoopbackNetwork::~LoopbackNetwork() = default;

void LoopbackNetwork::SetConditions(const LoopbackConditions& c)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->conditions = c;
    // Restarts the random sequence too, even if the seed is unchanged. Events already queued keep
    // the delay they were given.
    impl->random = c.seed;
}

std::unique_ptr<Session> LoopbackNetwork::MakeSession()
{
    int id;
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        id = impl->nextEnd++;
        // Creates the End before the link, then lets go of the lock while the session is built, so
        // that its constructor may use the link.
        impl->ends[id];
    }
    auto link = std::make_unique<LoopbackLink>(impl.get(), id);
    LoopbackLink* raw = link.get();
    auto session = std::make_unique<Session>(std::move(link));
    std::lock_guard<std::mutex> lock(impl->mutex);
    impl->ends[id].link = raw;
    // The End does not own these pointers; the link's destructor removes the End and both with it.
    impl->ends[id].session = session.get();
    return session;
}

std::unique_ptr<Discovery> LoopbackNetwork::MakeDiscovery()
{
    return std::make_unique<LoopbackDiscovery>(impl.get());
}

void LoopbackNetwork::Cut(const Session& session)
{
    std::lock_guard<std::mutex> lock(impl->mutex);
    for (auto& [id, end] : impl->ends) {
        if (end.session != &session)
            continue;
        std::vector<int> handles;
        for (auto& [handle, other] : end.peers)
            handles.push_back(handle);
        for (int h : handles) {
            end.link->DisconnectLocked(h);
            // DisconnectLocked informs the far side alone, so the cut session gets its own event
            // here. It adds no delay but still queues behind whatever is waiting.
            LinkEvent e;
            e.kind = LinkEvent::Disconnected;
            e.peer = h;
            end.inbox.push_back({ std::move(e), 0 });
        }
        // Stops new joiners as well, until the session listens again.
        end.listenPort = -1;
    }
}

} // namespace platform::net
