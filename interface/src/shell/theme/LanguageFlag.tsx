// The flags of the language menu, drawn here so that they look the same on every system (emoji flags need a colour
// emoji font, which many Linux desktops lack, and show two letters instead). The colours are the flags' own.
import type { JSX } from 'react';
import type { LANGUAGES } from '../../i18n';

type Country = (typeof LANGUAGES)[number]['flag'];

function stripes(colours: string[], vertical = false): JSX.Element[] {
  const size = (vertical ? 30 : 20) / colours.length;
  return colours.map((colour, index) =>
    vertical ? (
      <rect key={index} x={index * size} y={0} width={size} height={20} fill={colour} />
    ) : (
      <rect key={index} x={0} y={index * size} width={30} height={size} fill={colour} />
    ),
  );
}

// A five-pointed star centred on (x, y) with outer radius r.
function star(x: number, y: number, r: number, fill: string, turn = 0): JSX.Element {
  const points: string[] = [];
  for (let i = 0; i < 10; i += 1) {
    const angle = turn + (Math.PI / 5) * i - Math.PI / 2;
    const radius = i % 2 === 0 ? r : r * 0.382;
    points.push(`${(x + radius * Math.cos(angle)).toFixed(2)},${(y + radius * Math.sin(angle)).toFixed(2)}`);
  }
  return <polygon points={points.join(' ')} fill={fill} />;
}

const DRAWINGS: Record<Country, () => JSX.Element> = {
  gb: () => (
    <>
      <rect width={30} height={20} fill="#012169" />
      <path d="M0,0 L30,20 M30,0 L0,20" stroke="#fff" strokeWidth={4} />
      <path d="M0,0 L30,20 M30,0 L0,20" stroke="#C8102E" strokeWidth={1.4} />
      <path d="M15,0 V20 M0,10 H30" stroke="#fff" strokeWidth={6} />
      <path d="M15,0 V20 M0,10 H30" stroke="#C8102E" strokeWidth={3.4} />
    </>
  ),
  ru: () => <>{stripes(['#fff', '#0039A6', '#D52B1E'])}</>,
  es: () => (
    <>
      <rect width={30} height={20} fill="#AA151B" />
      <rect y={5} width={30} height={10} fill="#F1BF00" />
    </>
  ),
  fr: () => <>{stripes(['#002654', '#fff', '#CE1126'], true)}</>,
  cn: () => (
    <>
      <rect width={30} height={20} fill="#EE1C25" />
      {star(5, 5, 3, '#FFFF00')}
      {star(10, 2, 1, '#FFFF00', 0.3)}
      {star(12, 4, 1, '#FFFF00', 0.8)}
      {star(12, 7, 1, '#FFFF00', 0)}
      {star(10, 9, 1, '#FFFF00', 0.3)}
    </>
  ),
  tr: () => (
    <>
      <rect width={30} height={20} fill="#E30A17" />
      <circle cx={11} cy={10} r={5} fill="#fff" />
      <circle cx={12.25} cy={10} r={4} fill="#E30A17" />
      {star(17, 10, 2.2, '#fff', -Math.PI / 10)}
    </>
  ),
  de: () => <>{stripes(['#000', '#DD0000', '#FFCE00'])}</>,
  br: () => (
    <>
      <rect width={30} height={20} fill="#009C3B" />
      <polygon points="15,2 28,10 15,18 2,10" fill="#FFDF00" />
      <circle cx={15} cy={10} r={4.2} fill="#002776" />
    </>
  ),
};

export function LanguageFlag({ country }: { country: Country }): JSX.Element {
  const Drawing = DRAWINGS[country];
  return (
    <svg className="language-flag" viewBox="0 0 30 20" width={18} height={12} aria-hidden="true" focusable="false">
      <Drawing />
    </svg>
  );
}
