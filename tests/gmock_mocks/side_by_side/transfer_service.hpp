#pragma once

// A small service of the kind real suites mock around: money moves between accounts held in
// a store, and a notifier is told about each transfer.

#include <memory>
#include <stdexcept>
#include <string>

namespace bank {

class AccountStore {
public:
    virtual ~AccountStore() = default;
    virtual bool Exists(const std::string& account) const = 0;
    virtual long Balance(const std::string& account) const = 0;
    virtual void SetBalance(const std::string& account, long cents) = 0;
    // Fills *reason when the store refuses.
    virtual bool Lock(const std::string& account, std::string* reason) = 0;
    virtual void Unlock(const std::string& account) = 0;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void Sent(const std::string& from, const std::string& to, long cents) = 0;
    virtual int Pending() = 0;
};

class TransferService {
public:
    TransferService(AccountStore& store, Notifier& notifier) : store_(store), notifier_(notifier) {}

    // Locks both accounts in name order, moves the money, unlocks, tells the notifier.
    std::string Transfer(const std::string& from, const std::string& to, long cents) {
        if (cents <= 0) {
            return "amount must be positive";
        }
        if (!store_.Exists(from) || !store_.Exists(to)) {
            return "no such account";
        }
        const std::string& first = from < to ? from : to;
        const std::string& second = from < to ? to : from;
        std::string reason;
        if (!store_.Lock(first, &reason)) {
            return reason;
        }
        if (!store_.Lock(second, &reason)) {
            store_.Unlock(first);
            return reason;
        }
        const long available = store_.Balance(from);
        if (available < cents) {
            store_.Unlock(second);
            store_.Unlock(first);
            return "insufficient funds";
        }
        store_.SetBalance(from, available - cents);
        store_.SetBalance(to, store_.Balance(to) + cents);
        store_.Unlock(second);
        store_.Unlock(first);
        notifier_.Sent(from, to, cents);
        return "";
    }

    int Backlog() { return notifier_.Pending(); }

private:
    AccountStore& store_;
    Notifier& notifier_;
};

} // namespace bank
