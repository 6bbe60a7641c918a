// A horizontal bar chart of the first entries of a ranking, and the whole ranking as a list below it: used for the
// characters (by words spoken) and the locations (by scenes).
import type { JSX, ReactNode } from 'react';
import { Bar, BarChart, Cell, Tooltip, XAxis, YAxis } from 'recharts';
import { barColor, shortName } from './statisticsFormat';

export interface RankedEntry {
  id: string;
  name: string;
  value: number;
  color: string;
  /** The tooltip's lines under the full name. */
  details: string[];
  /** The list's figure on the right. */
  figure: string;
}

const BAR_HEIGHT = 28;

function BarTooltip({ active, payload }: { active?: boolean; payload?: readonly { payload?: RankedEntry }[] }): ReactNode {
  const entry = payload?.[0]?.payload;
  if (active !== true || entry === undefined) return null;
  return (
    <div className="statistics-tooltip">
      <div className="statistics-tooltip__name">{entry.name}</div>
      {entry.details.map((line) => (
        <div key={line}>{line}</div>
      ))}
    </div>
  );
}

export function RankedBars({
  title,
  listTitle,
  entries,
  chartCount,
  nameLength,
  emptyText,
  testId,
}: {
  title: string;
  listTitle: string;
  entries: readonly RankedEntry[];
  chartCount: number;
  nameLength: number;
  emptyText: string;
  testId: string;
}): JSX.Element {
  const charted = entries.slice(0, chartCount);
  return (
    <div className="statistics-ranking" data-testid={testId}>
      <section className="statistics-section">
        <h3 className="statistics-section__title">{title}</h3>
        {charted.length === 0 ? (
          <p className="statistics-empty">{emptyText}</p>
        ) : (
          <div className="statistics-bars" data-testid={`${testId}-chart`} data-bars={charted.length}>
            <BarChart
              layout="vertical"
              responsive
              style={{ width: '100%', height: charted.length * BAR_HEIGHT + 28 }}
              data={charted}
              margin={{ top: 4, right: 16, bottom: 4, left: 8 }}
            >
              <XAxis type="number" allowDecimals={false} tick={{ fill: 'var(--color-text-muted)', fontSize: 11 }} stroke="var(--color-border)" />
              <YAxis
                type="category"
                dataKey="name"
                width={120}
                tickFormatter={(name: string) => shortName(name, nameLength)}
                tick={{ fill: 'var(--color-text)', fontSize: 11 }}
                stroke="var(--color-border)"
              />
              <Tooltip content={<BarTooltip />} cursor={{ fill: 'var(--color-hover)' }} />
              <Bar dataKey="value" isAnimationActive={false} radius={[0, 3, 3, 0]}>
                {charted.map((entry, index) => (
                  <Cell key={entry.id} fill={barColor(entry.color, index)} />
                ))}
              </Bar>
            </BarChart>
          </div>
        )}
      </section>
      {entries.length > 0 && (
        <section className="statistics-section">
          <h3 className="statistics-section__title">{listTitle}</h3>
          <ol className="statistics-rows">
            {entries.map((entry, index) => (
              <li key={entry.id} className="statistics-row">
                <span className="statistics-row__rank">{index + 1}.</span>
                <span className="statistics-dot" style={{ background: barColor(entry.color, index) }} aria-hidden="true" />
                <span className="statistics-row__name">{entry.name}</span>
                <span className="statistics-row__figure">{entry.figure}</span>
              </li>
            ))}
          </ol>
        </section>
      )}
    </div>
  );
}
