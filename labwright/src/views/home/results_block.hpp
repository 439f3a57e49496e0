// The results block of the task dock: the outcome of the selected job and its assurance.
#pragma once

#include <QWidget>

#include "views/kit/kit.hpp"
#include "views/model/home/results.hpp"
#include "views/section.hpp"

namespace lw {

class ResultsBlock : public QWidget {
    Q_OBJECT
public:
    ResultsBlock(QWidget* parent, PageContext& context);
    void apply(const home::ResultsModel& model);

private:
    kit::TextLabel* heading_;
    kit::TextLabel* headline_;
    kit::TextLabel* detail_;
    kit::TextLabel* assurance_;
    kit::Chip* detail_chip_;
};

}  // namespace lw
