/*
 * Exposes the clean footer's texts and flags as values computed on each read from an AppState and
 * the use-trash default, passing every rule to CleanRules and PaneKit. It keeps no copy of the
 * state: one changed() signal is re-emitted when any watched AppState signal fires or the useTrash
 * default changes, so the view reads every value again. Without a state, each value falls back to
 * an empty selection treated as safe.
 */
#include "tools/smartscan/CleanFooterModel.h"

#include "platform/Defaults.h"
#include "tools/smartscan/CleanRules.h"
#include "ui/components/PaneKit.h"

CleanFooterModel::CleanFooterModel(QObject* parent)
    : QObject(parent)
{
    // Only the useTrash key matters, since caption() reads it; changes to other defaults are
    // ignored.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(Defaults::useTrash))
            emit changed();
    });
}

void CleanFooterModel::setAppState(AppState* state)
{
    if (m_state == state)
        return;
    // Every connection from the old state to this object is cut, so its signals stop firing
    // changed() after a switch.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (state) {
        for (auto signal : {&AppState::scanStateChanged, &AppState::selectionChanged, &AppState::cleanProgressChanged,
                            &AppState::cleanTaskChanged, &AppState::scanResultsChanged, &AppState::restoringChanged,
                            &AppState::notRemovedCountChanged})
            connect(state, signal, this, &CleanFooterModel::changed);
    }
    emit appStateChanged();
    // Both signals fire for every real change, including a switch to null, so bound values
    // recompute at once.
    emit changed();
}

bool CleanFooterModel::isCleaning() const { return m_state && m_state->scanState().kind == AppState::Cleaning; }

QString CleanFooterModel::summary() const
{
    return CleanRules::footerSummary(m_state ? m_state->selectedSize() : 0, m_state ? m_state->selectedCount() : 0);
}

QString CleanFooterModel::caption() const
{
    return CleanRules::footerCaption(m_state ? m_state->selectedCount() : 0, m_state ? m_state->selectionIsAllSafe() : true,
                                     Defaults::shared().boolValue(Defaults::useTrash, true),
                                     m_state && m_state->selectionHoldsTrashItems());
}

bool CleanFooterModel::captionWarns() const
{
    return CleanRules::footerCaptionWarns(m_state ? m_state->selectionIsAllSafe() : true);
}

QString CleanFooterModel::buttonTitle() const
{
    return CleanRules::footerButtonTitle(isCleaning(), m_state ? m_state->selectedSize() : 0);
}

bool CleanFooterModel::buttonEnabled() const
{
    return CleanRules::footerButtonEnabled(isCleaning(), m_state ? m_state->selectedCount() : 0,
                                           m_state && m_state->isRestoring());
}

bool CleanFooterModel::showsProgress() const
{
    return CleanRules::footerShowsProgress(isCleaning(), m_state && m_state->cleanProgress().has_value());
}

bool CleanFooterModel::showsStop() const { return CleanRules::footerShowsStop(isCleaning()); }

QString CleanFooterModel::progressLine() const
{
    return m_state && m_state->cleanProgress() ? PaneKit::footerProgressLine(*m_state->cleanProgress()) : QString();
}

qreal CleanFooterModel::barValue() const
{
    return m_state && m_state->cleanProgress() ? PaneKit::footerBarValue(*m_state->cleanProgress()) : 0;
}

QString CleanFooterModel::nameLine() const
{
    return m_state && m_state->cleanProgress() ? PaneKit::footerNameLine(*m_state->cleanProgress()) : QString();
}

QString CleanFooterModel::nothingRemovedLine() const
{
    return CleanRules::footerNothingRemovedLine(m_state ? m_state->notRemovedCount() : 0);
}

void CleanFooterModel::clean()
{
    // The button's own test guards the action, so a call made while the button is disabled does
    // nothing.
    if (m_state && buttonEnabled())
        m_state->requestClean();
}

void CleanFooterModel::stopCleaning()
{
    // Stopping is asked only while a clean really runs, judged by isCleanRunning() rather than the
    // scan state's kind.
    if (m_state && m_state->isCleanRunning())
        m_state->stopClean();
}
