#pragma once
// Session objects on the loopback network, for tests of the lobby and the network screens.

#include "multiplayer/MULTIPLAYER.h"
#include "platform/net/Loopback.h"

#include <memory>
#include <string>

namespace looptest {

inline std::unique_ptr<MULTIPLAYER> MakePeer(platform::net::LoopbackNetwork& net, const char* name)
{
    auto m = std::make_unique<MULTIPLAYER>(net.MakeSession(), net.MakeDiscovery());
    m->playerName = name;
    m->sessionName = "Savo";
    return m;
}

// Finds the loopback session and joins it.
inline bool Join(MULTIPLAYER& m)
{
    m.NewConnection(&m.connections[1]);
    m.EnumSessions();
    if (m.sessions.empty())
        return false;
    m.chosenSession = m.sessions[0].found.address.host + ":" + std::to_string(m.sessions[0].found.address.port);
    return m.JoinSession();
}

} // namespace looptest
