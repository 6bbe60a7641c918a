// The overview: four figure cards, the ring of dialogue against action, the breakdown by element type and the
// longest and shortest scenes.
import type { JSX } from 'react';
import { Cell, Pie, PieChart, Tooltip } from 'recharts';
import type { ScriptStatistics } from '../../engine/api';
import { useT } from '../../i18n';
import { formatCount } from './statisticsFormat';

const DIALOGUE_COLOR = 'hsl(220 70% 50%)';
const ACTION_COLOR = 'hsl(160 60% 45%)';
const ELEMENT_TYPES = ['heading', 'subheading', 'action', 'character', 'dialogue', 'parenthetical', 'transition'] as const;

function elementType(type: string): (typeof ELEMENT_TYPES)[number] {
  return (ELEMENT_TYPES as readonly string[]).includes(type) ? (type as (typeof ELEMENT_TYPES)[number]) : 'action';
}

function Card({ label, value, detail, testId }: { label: string; value: string; detail?: string; testId: string }): JSX.Element {
  return (
    <div className="statistics-card" data-testid={testId}>
      <div className="statistics-card__label">{label}</div>
      <div className="statistics-card__value">{value}</div>
      {detail !== undefined && <div className="statistics-card__detail">{detail}</div>}
    </div>
  );
}

export function OverviewTab({ figures, locale }: { figures: ScriptStatistics; locale: string }): JSX.Element {
  const t = useT();
  const words = t('modals.statistics.words');
  const count = (value: number) => formatCount(value, locale);
  const ring = [
    { name: t('modals.statistics.dialogue'), value: figures.dialogueWords, color: DIALOGUE_COLOR, percent: figures.dialoguePercentage },
    { name: t('modals.statistics.action'), value: figures.actionWords, color: ACTION_COLOR, percent: figures.actionPercentage },
  ];
  return (
    <div className="statistics-overview">
      <div className="statistics-cards">
        <Card label={t('modals.statistics.pages')} value={count(figures.totalPages)} detail={`${count(figures.totalWords)} ${words}`} testId="statistics-pages" />
        <Card label={t('modals.statistics.runtime')} value={figures.runtimeText} detail={t('modals.statistics.estimated')} testId="statistics-runtime" />
        <Card
          label={t('modals.statistics.scenes')}
          value={count(figures.totalScenes)}
          detail={`~${count(figures.averageSceneLength)} ${words}${t('modals.statistics.average')}`}
          testId="statistics-scenes"
        />
        <Card label={t('modals.statistics.characters')} value={count(figures.totalCharacters)} testId="statistics-characters" />
      </div>

      <section className="statistics-section">
        <h3 className="statistics-section__title">{t('modals.statistics.dialogueVsAction')}</h3>
        <div className="statistics-ring">
          <PieChart width={132} height={132}>
            <Pie data={ring} dataKey="value" nameKey="name" innerRadius={35} outerRadius={60} paddingAngle={2} isAnimationActive={false} stroke="none">
              {ring.map((slice) => (
                <Cell key={slice.name} fill={slice.color} />
              ))}
            </Pie>
            <Tooltip formatter={(value) => count(Number(value))} />
          </PieChart>
          <div className="statistics-ring__legend">
            {ring.map((slice) => (
              <div key={slice.name} className="statistics-ring__entry">
                <span className="statistics-dot" style={{ background: slice.color }} aria-hidden="true" />
                <span>{slice.name}</span>
                <span className="statistics-ring__percent">{slice.percent}%</span>
              </div>
            ))}
            {ring.map((slice) => (
              <div key={`${slice.name}-words`} className="statistics-muted">
                {slice.name}: {count(slice.value)} {words}
              </div>
            ))}
          </div>
        </div>
      </section>

      <section className="statistics-section">
        <h3 className="statistics-section__title">{t('modals.statistics.contentBreakdown')}</h3>
        {figures.elementTypeStats.length === 0 ? (
          <p className="statistics-empty">{t('modals.statistics.noContentData')}</p>
        ) : (
          <ul className="statistics-rows" data-testid="statistics-breakdown">
            {figures.elementTypeStats.map((entry) => (
              <li key={entry.type} className="statistics-row">
                <span className={`statistics-type-icon statistics-type-icon--${elementType(entry.type)}`} aria-hidden="true" />
                <span className="statistics-row__name">{t(`modals.statistics.elementTypes.${elementType(entry.type)}`)}</span>
                <span className="statistics-row__figure">
                  {count(entry.count)}
                  {t('modals.statistics.blocks')}
                  {entry.percentage}%)
                </span>
              </li>
            ))}
          </ul>
        )}
      </section>

      {(figures.longestScene !== null || figures.shortestScene !== null) && (
        <section className="statistics-section">
          <h3 className="statistics-section__title">{t('modals.statistics.sceneExtremes')}</h3>
          <div className="statistics-extremes">
            {[
              { label: t('modals.statistics.longestScene'), scene: figures.longestScene },
              { label: t('modals.statistics.shortestScene'), scene: figures.shortestScene },
            ].map(({ label, scene }) =>
              scene === null ? null : (
                <div key={label} className="statistics-extreme">
                  <div className="statistics-card__label">{label}</div>
                  <div className="statistics-extreme__title" title={scene.title}>
                    {scene.title}
                  </div>
                  <div className="statistics-muted">
                    {count(scene.wordCount)} {words}
                  </div>
                </div>
              ),
            )}
          </div>
        </section>
      )}
    </div>
  );
}
