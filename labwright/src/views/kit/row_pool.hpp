// The keyed rows of a list whose rows have element ids.
#pragma once

#include <QBoxLayout>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lw::kit {

// The rows of a list whose rows have element ids: sync() reuses the row with the same key,
// creates the missing ones with `make` and removes the rest, then orders the rows in the
// layout as the keys are ordered, starting at layout index `first`. Reused rows keep their
// hover and scroll state.
template <class Row>
class RowPool {
public:
    using Make = std::function<Row*(const std::string& key)>;

    RowPool(QBoxLayout* layout, Make make, int first = 0) : layout_(layout), make_(std::move(make)), first_(first) {}

    // The rows in key order; keys must be distinct.
    const std::vector<Row*>& sync(const std::vector<std::string>& keys) {
        std::map<std::string, Row*> kept;
        for (const std::string& key : keys) {
            auto it = rows_.find(key);
            if (it != rows_.end()) {
                kept.emplace(key, it->second);
                rows_.erase(it);
            }
        }
        for (auto& [key, row] : rows_) {
            layout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        ordered_.clear();
        int index = first_;
        for (const std::string& key : keys) {
            Row* row = nullptr;
            auto it = kept.find(key);
            if (it != kept.end()) {
                row = it->second;
            } else {
                row = make_(key);
            }
            if (layout_->indexOf(row) != index) {
                layout_->removeWidget(row);
                layout_->insertWidget(index, row);
            }
            if (row->isHidden()) row->show();
            rows_.emplace(key, row);
            ordered_.push_back(row);
            ++index;
        }
        return ordered_;
    }

    const std::vector<Row*>& rows() const { return ordered_; }
    // The place of `row` among the rows of the last sync, which is the place of what it stands
    // for in the list synced: a row's click finds its value there, never in its name.
    std::optional<std::size_t> place_of(const Row* row) const {
        for (std::size_t i = 0; i < ordered_.size(); ++i)
            if (ordered_[i] == row) return i;
        return std::nullopt;
    }
    Row* find(const std::string& key) const {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : it->second;
    }

private:
    QBoxLayout* layout_;
    Make make_;
    int first_;
    std::map<std::string, Row*> rows_;
    std::vector<Row*> ordered_;
};

}  // namespace lw::kit
