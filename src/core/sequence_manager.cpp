#include "core/sequence_manager.h"

#include <algorithm>

#include "platform/engine.h"

namespace numivo {

SequenceManager* SequenceManager::s_SequenceManager = nullptr;

void SequenceManager::Awake() {
    s_SequenceManager = this;
    m_Liset_Sequence.clear();
    m_Liset_Sequence.reserve(32);
}

void SequenceManager::OnDestroy() {
    if (s_SequenceManager == this) s_SequenceManager = nullptr;
}

Sequence SequenceManager::CreateSequence() {
    // A sequence that died without unregistering (its target went away) leaves a stale handle;
    // dropping those here keeps the list as long as what is really running.
    std::erase_if(m_Liset_Sequence, [](const Sequence& s) { return !s.IsActive(); });
    Sequence seq = engine().tweens().CreateSequence();
    m_Liset_Sequence.push_back(seq);
    return seq;
}

void SequenceManager::DeleteSequence(Sequence seq) {
    auto it = std::find(m_Liset_Sequence.begin(), m_Liset_Sequence.end(), seq);
    if (it != m_Liset_Sequence.end()) m_Liset_Sequence.erase(it);
}

void SequenceManager::KillAllSequence() {
    // Killing runs no callback, so nothing can touch the list while it is walked; a copy is made
    // anyway so that the registry is empty before anything else looks at it.
    std::vector<Sequence> running;
    running.swap(m_Liset_Sequence);
    for (const Sequence& s : running) s.Kill(false);
    running.clear();
    m_Liset_Sequence.swap(running);  // keeps the list's room for the next game
}

}  // namespace numivo
