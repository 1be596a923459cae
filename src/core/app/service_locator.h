/*
 * Maps each type to one entry holding an instance, a factory or both. put() stores a finished
 * instance, lazyPut() only a factory, which find() runs on the first lookup, keeping the result.
 * Callers get raw pointers while the locator shares ownership, so remove(), clear() or a new
 * registration can leave an earlier pointer dangling.
 */
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// One instance per type for long-lived services and the controllers of open screens.
class ServiceLocator {
public:
    static ServiceLocator &instance();

    template <class T>
    T *put(std::shared_ptr<T> service)
    {
        // Taken before the move, which leaves service empty.
        T *raw = service.get();
        m_entries.insert_or_assign(key<T>(), Entry{std::move(service), {}});
        return raw;
    }

    template <class T>
    void lazyPut(std::function<std::shared_ptr<T>()> factory)
    {
        // Replaces the whole entry, so an instance already made for this type is dropped and the
        // next find() builds a new one.
        m_entries.insert_or_assign(
            key<T>(), Entry{{}, [factory] { return std::shared_ptr<void>(factory()); }});
    }

    // The instance, created on first lookup when registered lazily; nullptr when absent.
    template <class T>
    T *find()
    {
        auto it = m_entries.find(key<T>());
        if (it == m_entries.end())
            return nullptr;
        // A factory that returned null is run again on the next lookup, since only a non-null
        // instance stops it.
        if (!it->second.instance && it->second.factory)
            it->second.instance = it->second.factory();
        return static_cast<T *>(it->second.instance.get());
    }

    template <class T>
    bool isRegistered() const
    {
        return m_entries.count(key<T>()) > 0;
    }

    template <class T>
    void remove()
    {
        m_entries.erase(key<T>());
    }

    void clear() { m_entries.clear(); }

private:
    struct Entry {
        // The type is erased but the deleter is kept, so the service is still destroyed as its
        // real type.
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
    };

    template <class T>
    static std::type_index key()
    {
        // The exact type counts: a service put as a derived class is not found under its base.
        return std::type_index(typeid(T));
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};

template <class T>
T *locate()
{
    return ServiceLocator::instance().find<T>();
}
