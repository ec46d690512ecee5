#pragma once

#include <QtGlobal>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Repeated values of a column (names, codes, dates) are parsed once and stored once. A column whose
// values are nearly all different stops looking, so that unique keys cost no lookup table. The test
// waits for enough values to tell a column of some thousand codes (member ids) from unique keys.
// The texts seen are kept one after the other in one string, found through an open-addressing table:
// a lookup is a hash and, mostly, one probe.
class ValueInterner
{
public:
    std::optional<quint32> find(std::string_view text)
    {
        if (!m_on)
            return std::nullopt;
        ++m_lookups;
        const std::size_t hash = hashOf(text);
        const auto tag = quint32(hash >> 32);
        for (std::size_t i = hash & m_mask; !m_slots.empty() && m_slots[i].id != kFree;
             i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.tag == tag && std::string_view(m_texts).substr(slot.offset, slot.size) == text)
                return slot.id;
        }
        if (m_lookups >= kSample && m_count * 4 > m_lookups * 3)
            stop();
        return std::nullopt;
    }

    // text must not be known yet.
    void remember(std::string_view text, quint32 id)
    {
        if (!m_on)
            return;
        // Offsets and sizes are kept in 32 bits, ids below kFree.
        if (m_texts.size() + text.size() >= kFree || id >= kFree) {
            stop();
            return;
        }
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const std::size_t hash = hashOf(text);
        place(Slot{quint32(hash >> 32), quint32(m_texts.size()), quint32(text.size()), id}, hash);
        m_texts.append(text);
        ++m_count;
    }

private:
    static constexpr std::size_t kSample = 16384;
    static constexpr quint32 kFree = std::numeric_limits<quint32>::max();
    // Sixteen bytes, so that a table of some thousand values stays in the cache.
    struct Slot
    {
        quint32 tag = 0;    // the upper half of the hash
        quint32 offset = 0; // in m_texts
        quint32 size = 0;
        quint32 id = kFree;
    };

    static std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

    void stop()
    {
        m_on = false;
        m_slots = {};
        m_texts = {};
    }

    void place(const Slot &slot, std::size_t hash)
    {
        std::size_t i = hash & m_mask;
        while (m_slots[i].id != kFree)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }

    void grow()
    {
        const std::size_t size = std::max<std::size_t>(64, m_slots.size() * 2);
        const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.id != kFree)
                place(slot, hashOf(std::string_view(m_texts).substr(slot.offset, slot.size)));
        }
    }

    std::vector<Slot> m_slots; // a power of two, at most half full
    std::size_t m_mask = 0;
    std::string m_texts;
    std::size_t m_count = 0;
    std::size_t m_lookups = 0;
    bool m_on = true;
};
